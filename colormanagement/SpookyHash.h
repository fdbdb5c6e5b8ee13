#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Ptv::ColorManagement {

struct ShaderPassId;

/// Incremental SpookyHash V2 (128 bits). Equal input bytes give equal results
/// on every platform and run, whatever way they were split over `Update`.
class SpookyHash
{
public:
    /// Clears the hasher and stores the two seeds.
    void Init(std::uint64_t seed1, std::uint64_t seed2);
    /// Adds bytes.
    void Update(const void* data, std::size_t length);
    /// The two result words; the hasher keeps its state and may take more.
    void Final(std::uint64_t* hash1, std::uint64_t* hash2) const;
    /// One-shot form; the seeds come in through the two result words.
    static void Hash128(const void* data, std::size_t length, std::uint64_t* hash1, std::uint64_t* hash2);

    // Conveniences used for shader pass identifiers.
    void addString(const std::string& text) { Update(text.data(), text.size()); }
    void addText(const char* text);
    /// Four bytes, little-endian.
    void addUInt32(std::uint32_t value);
    /// The sixteen bytes of an identifier.
    void addId(const ShaderPassId& id);
    ShaderPassId id() const;

private:
    static void Short(const void* data, std::size_t length, std::uint64_t* hash1, std::uint64_t* hash2);

    static constexpr std::size_t NumVars = 12;
    static constexpr std::size_t BlockSize = NumVars * 8; // 96
    static constexpr std::size_t BufSize = 2 * BlockSize; // 192

    std::uint64_t m_data[2 * NumVars] = {};
    std::uint64_t m_state[NumVars] = {};
    std::size_t m_length = 0;
    std::uint8_t m_remainder = 0;
};

/// The seeds of every shader pass identifier.
constexpr std::uint64_t ShaderPassSeed1 = 4684358;
constexpr std::uint64_t ShaderPassSeed2 = 6546837;

/// A hasher after Init with the shader pass seeds.
SpookyHash makeShaderPassHash();

} // namespace Ptv::ColorManagement
