#include "data/SharedText.h"

#include <array>
#include <functional>
#include <string_view>

namespace Ptv::Data {

namespace {

// Recent short texts of this thread, one per hash slot: a new equal text
// shares the kept one; a different one takes its slot. The table holds one
// reference to each kept string, released when the thread ends.
constexpr std::size_t kRecentTextSlots = 1024;

// Set once this thread's table is destroyed (at its end): a text assigned
// after that, by an object dying later, is not shared.
thread_local bool t_recentTextsGone = false;

struct RecentTexts
{
    ~RecentTexts() { t_recentTextsGone = true; }
    std::array<SharedText, kRecentTextSlots> slots;
};

} // namespace

const std::string& SharedText::emptyText()
{
    static const std::string empty;
    return empty;
}

void SharedText::assign(const std::string& text)
{
    if (text.empty()) {
        release();
        return;
    }
    if (m_block && m_block->text == text)
        return;
    if (text.size() <= LongestShared && !t_recentTextsGone) {
        thread_local RecentTexts recent;
        SharedText& kept = recent.slots[std::hash<std::string_view>{}(text) % kRecentTextSlots];
        if (kept.m_block == nullptr || kept.m_block->text != text) {
            // The new string is made before anything is released: the text
            // may be the kept string's own.
            SharedText made;
            made.m_block = new Block(text);
            kept.swap(made);
        }
        *this = kept;
        return;
    }
    SharedText made;
    made.m_block = new Block(text);
    swap(made);
}

} // namespace Ptv::Data
