// The table of directives against what is written about it: the host tests'
// README lists the directives as `pc98 --help` does.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/runner/directives.h"

namespace host {
namespace {

// The fenced block that follows `heading` in the file.
std::string BlockAfter(const std::string& path, const std::string& heading) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    size_t at = text.find(heading);
    if (at == std::string::npos) return "(no '" + heading + "' in " + path + ")";
    size_t open = text.find("```\n", at);
    size_t close = text.find("```\n", open + 4);
    if (open == std::string::npos || close == std::string::npos) return "(no block after '" + heading + "')";
    return text.substr(open + 4, close - open - 4);
}

TEST(DirectiveTable, TheReadmeListsEveryDirectiveAsHelpDoes) {
    EXPECT_EQ(BlockAfter(NZ_SOURCE_DIR "/tests/host/README.md", "## Script lines"), DirectiveList());
}

TEST(DirectiveTable, EveryRowIsFoundByItsNameInAnyCaseAndByItsOp) {
    size_t count = 0;
    const DirectiveForm* rows = Directives(&count);
    for (size_t i = 0; i < count; ++i) {
        std::string upper = rows[i].name;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(FindDirective(upper), &rows[i]) << upper;
        EXPECT_EQ(FormOf(rows[i].op), &rows[i]) << rows[i].name;
    }
    EXPECT_EQ(FindDirective("nope"), nullptr);
    EXPECT_EQ(FormOf(Op::Command), nullptr);
}

}  // namespace
}  // namespace host
