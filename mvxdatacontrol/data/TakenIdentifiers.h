#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QString>

namespace Ptv::MVXDataControl {

/// The identifiers held by the items of one list, counted, and, for each
/// stem and first number a free "stem_n" was searched from, the number
/// where the search goes on: every number from the first up to it was
/// found held. Whoever owns it keeps it in step (`add` and `remove` for
/// every identifier that comes and goes); a name below a kept number that
/// becomes free lowers it to that name's number, so that a run of new
/// names on one stem costs one lookup each, whatever came and went
/// between them, and every answer is the one a search through the items
/// would give.
class TakenIdentifiers
{
public:
    void add(const std::string& identifier);
    void remove(const std::string& identifier);
    void clear();

    /// The number of items holding the identifier.
    std::size_t count(const std::string& identifier) const;
    /// Whether an item holds the identifier, `own` (the identifier of one
    /// of the items, or null) counted once less.
    bool isTaken(const std::string& identifier, const std::string* own = nullptr) const;

    /// The first number n from `start` on for which `head` followed by n
    /// in decimal is not taken (`isTaken` with `own`).
    std::uint64_t firstFreeNumber(const std::string& head, std::uint64_t start, const std::string* own = nullptr);

    /// The unique-identifier rule of the lists of inputs and outputs: the
    /// sanitised identifier when it is not taken; else "stem_n", the stem
    /// and first number split off at its last "_" when the rest reads as
    /// an unsigned 32-bit decimal number (else the identifier and 1), with
    /// the first n from there that is not taken. `own` as for `isTaken`.
    QString uniqueIdentifier(const QString& identifier, const std::string* own = nullptr);

private:
    /// Every number in [start, next) was found held after "head".
    struct Run
    {
        std::uint64_t start = 0;
        std::uint64_t next = 0;
    };

    std::unordered_map<std::string, std::size_t> m_counts;
    /// The runs of each head.
    std::unordered_map<std::string, std::vector<Run>> m_runs;
    std::size_t m_runCount = 0;
};

/// The number that follows `head` in the text when the rest is a decimal
/// number written as `std::to_string` writes it (no sign, no leading zero);
/// none otherwise. The candidates of a unique-name search are found taken
/// with it without building their texts.
std::optional<std::uint64_t> canonicalNumberAfter(const std::string& text, const std::string& head);

} // namespace Ptv::MVXDataControl
