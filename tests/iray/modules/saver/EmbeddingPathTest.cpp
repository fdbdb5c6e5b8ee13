// The path of name tables that translates the lines of nested embedded
// modules: innermost table first, as the tables applied one after the other
// to the whole text would do, whatever words the tables insert or remove.
#include "iray/modules/saver/EmbeddingPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Ptv::IRay;
using Lines = std::vector<std::string>;

namespace {

using TablePtr = std::shared_ptr<NameTranslationTable>;

TablePtr table(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    auto made = std::make_shared<NameTranslationTable>();
    for (const auto& [from, to] : pairs)
        made->append(from, to);
    return made;
}

/// The tables applied to the whole text one after the other, the last
/// pushed first.
Lines appliedInTurn(Lines lines, const std::vector<TablePtr>& tables)
{
    for (auto at = tables.rbegin(); at != tables.rend(); ++at)
        (*at)->apply(lines);
    return lines;
}

Lines throughPath(const Lines& lines, EmbeddingPath& path)
{
    Lines out;
    for (const std::string& line : lines)
        path.write(out, line);
    return out;
}

} // namespace

TEST(EmbeddingPath, TranslatesAsTheTablesAppliedInTurnFromTheInnermostOne)
{
    const std::vector<TablePtr> tables = {
        // Outermost: a module's own names.
        table({{"g", "mdl_ptv_a_0_g"}, {"h", "mdl_ptv_a_0_h"}}),
        // Its "k" becomes a word the outer table looks for.
        table({{"g", "mdl_ptv_b_0_g"}, {"k", "h"}}),
        // Full names of two modules whose names end alike, and a name that
        // no word finds.
        table({{"::ptv::c::f", "mdl_ptv_c_0_f"}, {"ptv::c::f", "mdl_ptv_c_0_f"}, {"q(", "w("}}),
        table({{"::ptv::d::f", "mdl_ptv_d_0_f"}, {"x::d::f", "mdl_x_d_0_f"}}),
    };
    const Lines lines = {
        "g + h + k",
        "::ptv::c::f(g) + ptv::c::f",
        "x::ptv::d::f + x::d::f + y::d::f",
        "q(1) + ::ptv::d::f + aq(2)",
        "gg g_ k",
        "a::g::f + ptv::c::f::g",
        "// g",
        "",
        "g",
        "f",
    };
    EmbeddingPath path;
    for (const TablePtr& pushed : tables)
        path.push(pushed);
    EXPECT_EQ(path.depth(), tables.size());
    EXPECT_EQ(throughPath(lines, path), appliedInTurn(lines, tables));

    // Back to the two outer tables.
    path.pop();
    path.pop();
    const std::vector<TablePtr> outer(tables.begin(), tables.begin() + 2);
    const Lines translated = throughPath(lines, path);
    EXPECT_EQ(translated, appliedInTurn(lines, outer));
    // The inner table's "g" first, then the outer one's "h", also where the
    // inner one inserted it.
    EXPECT_EQ(translated.front(), "mdl_ptv_b_0_g + mdl_ptv_a_0_h + mdl_ptv_a_0_h");
}

TEST(EmbeddingPath, ATablePushedTwiceIsAppliedTwice)
{
    // A module that imports another twice applies its table twice; the
    // second time finds what the first one wrote.
    const TablePtr chained = table({{"a", "b"}, {"c", "a"}});
    const Lines lines = {"c", "a c", "b"};
    EmbeddingPath path;
    path.push(chained);
    path.push(chained);
    EXPECT_EQ(throughPath(lines, path), appliedInTurn(lines, {chained, chained}));
    EXPECT_EQ(throughPath({"c"}, path), Lines{"b"});
}

TEST(EmbeddingPath, WithoutTablesLinesAreWrittenAsTheyAre)
{
    EmbeddingPath path;
    const Lines lines = {"g + h", "", "// g"};
    EXPECT_EQ(throughPath(lines, path), lines);
    path.push(table({{"g", "x"}}));
    path.pop();
    EXPECT_EQ(path.depth(), 0u);
    EXPECT_EQ(throughPath(lines, path), lines);
}
