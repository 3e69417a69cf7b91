// The descriptor language: cutting files into commands with their line numbers, tokens and nested
// lists, the error texts, defines and the typed parameter getters.
#include "graphics/DescParser.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Tolm;

namespace {

// Records every command as text with its line, and every error; "Define" defines, "Fail" fails.
class RecordingParser : public DescParser
{
public:
    // Each entry is "line: text" for one command that reached RunCommand, in the order run; Run
    // empties it and the errors list before each command text.
    std::vector<std::string> commands;
    std::vector<std::string> errors;

    // Records the text, then returns whatever the base class returns; the tests compare
    // parser.error with the recorded text, so the base class keeps the last error there.
    bool Error(const std::string& text) override
    {
        errors.push_back(text);
        return DescParser::Error(text);
    }

    // commandLine is 0 for a command run through Run, and the line of the command's first
    // character while LoadDescFile is running.
    bool RunCommand(const ListDataElement& command) override
    {
        commands.push_back(std::to_string(commandLine) + ": " + ElementToText(command));
        // The first element is read as a single token; a command that starts with a list is
        // refused with "Missing Command" before RunCommand is reached.
        const std::string& name = static_cast<const SingleDataElement&>(*command.elements[0]).value;
        // Only a name plus one value defines anything; a Define with any other element count is
        // just recorded and succeeds, as the six-element file case shows.
        if (name == "Define" && command.elements.size() == 3) {
            return DefineName(*command.elements[1], *command.elements[2]);
        }
        if (name == "Fail") {
            return Error("Failed");
        }
        return true;
    }

    // Runs one command text outside a file.
    bool Run(const std::string& text)
    {
        commands.clear();
        errors.clear();
        // Defines and other parser state carry over between calls, so one parser can define a
        // value in one Run and use it in the next.
        return ParseCommand(text);
    }

    std::string DefineText(const std::string& name)
    {
        // FindDefine gives null for an unknown name and matches names ignoring case.
        DataElement* value = FindDefine(name);
        return value ? ElementToText(*value) : "<undefined>";
    }
};

std::unique_ptr<SingleDataElement> Token(const std::string& text)
{
    return std::make_unique<SingleDataElement>(text);
}

// Tokenizes a parameter as written in a command.
std::unique_ptr<DataElement> Parameter(RecordingParser& parser, const std::string& text)
{
    ListDataElement list;
    std::size_t position = 0;
    // Each text here must give exactly one element; if it gives none, an empty token is returned
    // so the caller's dereference still has an object.
    EXPECT_TRUE(parser.Tokenize(text, list, false, position)) << text;
    EXPECT_EQ(list.elements.size(), 1u) << text;
    return list.elements.empty() ? Token("") : std::move(list.elements.front());
}

struct TokenCase
{
    // elements is the expected ElementToText form of the whole command and is checked only when
    // error is empty; error is the single error text expected.
    const char* name;
    std::string command;
    std::string elements;
    std::string error;
};

TEST(DescParserTest, CommandsAreCutIntoTokensAndLists)
{
    const std::vector<TokenCase> cases = {
        {"NestedList", "A (b c) d", "(A, (b, c), d)", ""},
        {"SeparatorsAreCommasBlanksAndNewlines", "A b,c\td\ne,,f", "(A, b, c, d, e, f)", ""},
        {"QuotesStayInTheToken", "Cmd 'x y', z", "(Cmd, 'x y', z)", ""},
        {"SemicolonInsideQuotes", "A 'a;b'", "(A, 'a;b')", ""},
        {"OtherQuoteAndParenthesesInsideQuotes", "A \"it's (x)\"", "(A, \"it's (x)\")", ""},
        {"BackslashMakesTheNextCharacterLiteral", "A b\\ c \\(", "(A, b c, ()", ""},
        {"TrailingBackslashIsDropped", "A b\\", "(A, b)", ""},
        {"ListRightAfterAList", "A (b)(c)", "(A, (b), (c))", ""},
        {"EmptyList", "A ()", "(A, ())", ""},
        {"ListStartAfterText", "A b(c)", "", "Unexpected List Start"},
        {"ListEndAtTheTop", "A b)", "", "Unexpected List End"},
        {"ListNotClosed", "A (b c", "", "Unterminated List"},
        {"SingleQuoteNotClosed", "A 'b c", "", "Unterminated Single Quotes"},
        {"DoubleQuoteNotClosed", "A \"b c", "", "Unterminated Double Quotes"},
        {"ListFirst", "(a) b", "", "Missing Command"},
    };
    // A fresh parser for each case keeps defines and errors from one case out of the next.
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingParser parser;
        bool succeeded = parser.Run(c.command);
        EXPECT_EQ(succeeded, c.error.empty());
        if (c.error.empty()) {
            // Outside a file commandLine is 0, hence the "0: " prefix.
            EXPECT_EQ(parser.commands, std::vector<std::string>{"0: " + c.elements});
            EXPECT_TRUE(parser.errors.empty());
        } else {
            // A tokenizing error stops before RunCommand, so nothing is recorded and exactly one
            // error text is reported.
            EXPECT_TRUE(parser.commands.empty());
            EXPECT_EQ(parser.errors, std::vector<std::string>{c.error});
            EXPECT_EQ(parser.error, c.error);
        }
    }
}

TEST(DescParserTest, BlankCommandRunsNothing)
{
    RecordingParser parser;
    // Blanks, commas and newlines only separate tokens, so a text made of them gives no command
    // and still counts as success.
    EXPECT_TRUE(parser.Run(" ,\n\t"));
    EXPECT_TRUE(parser.commands.empty());
}

TEST(DescParserTest, ListsNestedWithoutEndAreRefused)
{
    RecordingParser parser;
    // 64 nested lists after the command name pass and 65 are refused.
    EXPECT_TRUE(parser.Run("A " + std::string(64, '(') + std::string(64, ')')));
    EXPECT_FALSE(parser.Run("A " + std::string(65, '(') + std::string(65, ')')));
    EXPECT_EQ(parser.errors, std::vector<std::string>{"List Nested Too Deeply"});
    // With 100000 unclosed parentheses only the failure is checked, not which error text is
    // reported.
    EXPECT_FALSE(parser.Run("A " + std::string(100000, '(')));
}

struct FileCase
{
    const char* name;
    std::string contents;
    std::vector<std::string> commands;
};

TEST(DescParserTest, FilesAreCutIntoCommandsWithTheLineOfTheirFirstCharacter)
{
    const std::vector<FileCase> cases = {
        {"OnlyCommentsAndBlankLines", "# one\n\n   # two\n\t\n", {}},
        {"Empty", "", {}},
        {"OneCommandPerSemicolon", "A 1;\nB 2;\n\nC 3", {"1: (A, 1)", "2: (B, 2)", "4: (C, 3)"}},
        {"CommandSpansLinesUntilTheSemicolon", "Define X 5\nDefine Y 6;", {"1: (Define, X, 5, Define, Y, 6)"}},
        {"LeadingBlanksAndCommentsBeforeACommand", "  # note\n   A\n  b;", {"2: (A, b)"}},
        {"CommentAfterSemicolonOnTheSameLine", "A;# rest of line\nB;", {"1: (A)", "2: (B)"}},
        {"HashInsideALineIsText", "A b#c;", {"1: (A, b#c)"}},
        {"CarriageReturnsAreDropped", "A\r\n1;\r\nB;\r\n", {"1: (A, 1)", "3: (B)"}},
        {"SemicolonInQuotesStaysInTheCommand", "A 'x;y';B \"1;2\";", {"1: (A, 'x;y')", "1: (B, \"1;2\")"}},
        {"EscapedQuoteInQuotes", "A 'a\\'b' c;", {"1: (A, 'a'b', c)"}},
        {"BackslashOutsideQuotesIsOrdinary", "A b\\;C;", {"1: (A, b)", "1: (C)"}},
        {"CommentAfterTextIsText", "A # not a comment\n;", {"1: (A, #, not, a, comment)"}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.Write("font.txt", c.contents);
        RecordingParser parser;
        // LoadDescFile takes the full path and succeeds only when every command in the file
        // succeeds.
        EXPECT_TRUE(parser.LoadDescFile(folder.Path() + "font.txt"));
        EXPECT_EQ(parser.commands, c.commands);
        // After loading, the line and the command buffer are reset, so a later Run does not
        // inherit file state.
        EXPECT_EQ(parser.commandLine, 0);
        EXPECT_TRUE(parser.currentCommand.empty());
    }
}

TEST(DescParserTest, FirstFailingCommandEndsTheFile)
{
    TempFolder folder;
    folder.Write("font.txt", "Define A 1;\n\n  Fail now;\nDefine B 2;\n");
    RecordingParser parser;
    EXPECT_FALSE(parser.LoadDescFile(folder.Path() + "font.txt"));
    EXPECT_EQ(parser.commands, (std::vector<std::string>{"1: (Define, A, 1)", "3: (Fail, now)"}));
    EXPECT_EQ(parser.error, "Failed");
    // Defines made before the failure stay in place.
    EXPECT_EQ(parser.DefineText("A"), "1");
    EXPECT_EQ(parser.DefineText("B"), "<undefined>");
}

TEST(DescParserTest, MissingFileFailsWithoutAnErrorText)
{
    RecordingParser parser;
    // The stale text shows that LoadDescFile empties error when the file cannot be opened, without
    // going through Error.
    parser.error = "old";
    EXPECT_FALSE(parser.LoadDescFile("no such folder/font.txt"));
    EXPECT_TRUE(parser.errors.empty());
    EXPECT_EQ(parser.error, "");
}

TEST(DescParserTest, DefinesIgnoreCaseAndKeepTheLastValue)
{
    RecordingParser parser;
    ASSERT_TRUE(parser.Run("Define big 5"));
    ASSERT_TRUE(parser.Run("Define BIG 6"));
    EXPECT_EQ(parser.DefineText("Big"), "6");
    // Defining an existing name again, in any case, replaces its entry instead of adding a second
    // one.
    EXPECT_EQ(parser.defines.size(), 1u);
}

TEST(DescParserTest, DefineValuesAreResolvedWhenDefined)
{
    RecordingParser parser;
    // Values are resolved once, when they are defined: Copy takes X's value 5, and the later
    // "Define X 7" does not change it. "Define X X" resolves to 5, so X keeps 5.
    ASSERT_TRUE(parser.Run("Define X 5"));
    ASSERT_TRUE(parser.Run("Define Quoted 'a b'"));
    ASSERT_TRUE(parser.Run("Define Copy X"));
    ASSERT_TRUE(parser.Run("Define List ('a', X, (1, \"q\"), -2)"));
    ASSERT_TRUE(parser.Run("Define Word undefinedname"));
    ASSERT_TRUE(parser.Run("Define X X"));
    EXPECT_EQ(parser.DefineText("Quoted"), "'a b'");
    EXPECT_EQ(parser.DefineText("Copy"), "5");
    // Inside a list, names are replaced by their values and quotes of either kind are stripped; a
    // quoted top-level value keeps its quotes.
    EXPECT_EQ(parser.DefineText("List"), "(a, 5, (1, q), -2)");
    // A bare undefined word as the whole value stays as text; inside a list the same word fails,
    // as DefineErrors shows.
    EXPECT_EQ(parser.DefineText("Word"), "undefinedname");
    EXPECT_EQ(parser.DefineText("X"), "5");
    ASSERT_TRUE(parser.Run("Define X 7"));
    EXPECT_EQ(parser.DefineText("Copy"), "5");
}

TEST(DescParserTest, DefineErrors)
{
    struct Case
    {
        const char* name;
        std::string command;
        std::string error;
    } cases[] = {
        {"LiteralName", "Define 5 x", "Invalid Paramater Type"},
        {"QuotedName", "Define 'n' x", "Invalid Paramater Type"},
        {"SignedName", "Define +n x", "Invalid Paramater Type"},
        {"ListName", "Define (n) x", "Invalid Paramater Type"},
        {"UndefinedNameInAList", "Define L (1, nothing)", "Unable to Dereference \"nothing\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingParser parser;
        EXPECT_FALSE(parser.Run(c.command));
        EXPECT_EQ(parser.errors, std::vector<std::string>{c.error});
        EXPECT_TRUE(parser.defines.empty());
    }
}

// Runs the command until it fails, at most limit times; the number of successful runs.
int RunUntilRefused(RecordingParser& parser, const std::string& command, int limit)
{
    // i counts the successful runs made before the refusal; limit comes back when no run is
    // refused.
    for (int i = 0; i < limit; ++i) {
        if (!parser.Run(command)) {
            return i;
        }
    }
    return limit;
}

TEST(DescParserTest, ValuesThatDefinesWouldGrowWithoutEndAreRefused)
{
    RecordingParser parser;
    // Each run replaces A with eight copies of itself inside one list, so the element count n
    // becomes 8n + 8: 8, then 72, 584, 4680 and 37448.
    ASSERT_TRUE(parser.Run("Define A (1, 2, 3, 4, 5, 6, 7, 8)"));
    // 72, 584 and 4680 elements pass; 37448 would not.
    EXPECT_EQ(RunUntilRefused(parser, "Define A (A, A, A, A, A, A, A, A)", 10), 3);
    EXPECT_EQ(parser.error, "List Too Long");
    ASSERT_TRUE(parser.Run("Define B 1"));
    // Each successful run wraps B's previous value in one more list, so after k runs B is k lists
    // deep; run 66 is the first refused.
    EXPECT_EQ(RunUntilRefused(parser, "Define B (B)", 100), 65);
    EXPECT_EQ(parser.error, "List Nested Too Deeply");
}

TEST(DescParserTest, LiteralsAreNumbersSignsAndQuotedText)
{
    // The first character decides: a digit, a sign or a quote makes a literal, so "9x" and "-abc"
    // count while ".5", "_1" and "" do not.
    for (const char* literal : {"0", "9x", "-", "-abc", "+1", "'a'", "\"a\""}) {
        EXPECT_TRUE(DescParser::IsLiteral(literal)) << literal;
    }
    for (const char* name : {"", "a", "_1", "X5", ".5", "#"}) {
        EXPECT_FALSE(DescParser::IsLiteral(name)) << name;
    }
}

TEST(DescParserTest, StripQuotesDropsTheOpeningQuoteKind)
{
    struct Case
    {
        std::string text;
        std::string stripped;
    } cases[] = {
        {"'abc'", "abc"},
        {"\"abc\"", "abc"},
        {"'it''s'", "it's"},
        {"'say \"hi\"'", "say \"hi\""},
        {"\"it's\"", "it's"},
        {"abc", "abc"},
        {"a'b'", "a'b'"},
        {"'''", "'"},
        {"'unterminated", "unterminated"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescParser::StripQuotes(c.text), c.stripped) << c.text;
    }
}

TEST(DescParserTest, ElementToTextJoinsNestedLists)
{
    ListDataElement inner;
    inner.elements.push_back(Token("2"));
    inner.elements.push_back(Token("3"));
    ListDataElement outer;
    outer.elements.push_back(Token("1"));
    // Clone pushes a separate copy, so the outer list owns its own inner list.
    outer.elements.push_back(inner.Clone());
    EXPECT_EQ(DescParser::ElementToText(outer), "(1, (2, 3))");
    // An empty list prints as "()", and a single token prints as written, quotes included.
    EXPECT_EQ(DescParser::ElementToText(ListDataElement()), "()");
    EXPECT_EQ(DescParser::ElementToText(*Token("'x'")), "'x'");
}

TEST(DescParserTest, ListCopiesAreDeep)
{
    ListDataElement original;
    original.elements.push_back(Token("a"));
    // The copy constructor copies the elements themselves, so changing the copy leaves the
    // original unchanged.
    ListDataElement copy(original);
    static_cast<SingleDataElement&>(*copy.elements[0]).value = "b";
    EXPECT_EQ(DescParser::ElementToText(original), "(a)");
    ListDataElement assigned;
    assigned.elements.push_back(Token("old"));
    // Assign drops the old elements and takes a copy of copy's.
    assigned.Assign(copy);
    EXPECT_EQ(DescParser::ElementToText(assigned), "(b)");
}

TEST(DescParserTest, StringParameters)
{
    RecordingParser parser;
    ASSERT_TRUE(parser.Run("Define Name 'file name.png'"));
    ASSERT_TRUE(parser.Run("Define L (1)"));
    std::string out;
    // Quotes are stripped, a plain word comes back as written, and a defined name, matched
    // ignoring case, gives its stripped value. A name bound to a list and a list itself fail
    // without calling Error.
    EXPECT_TRUE(parser.GetStringParam(*Parameter(parser, "'a b'"), out));
    EXPECT_EQ(out, "a b");
    EXPECT_TRUE(parser.GetStringParam(*Parameter(parser, "plain"), out));
    EXPECT_EQ(out, "plain");
    EXPECT_TRUE(parser.GetStringParam(*Parameter(parser, "name"), out));
    EXPECT_EQ(out, "file name.png");
    EXPECT_FALSE(parser.GetStringParam(*Parameter(parser, "L"), out));
    EXPECT_FALSE(parser.GetStringParam(*Parameter(parser, "(a)"), out));
    EXPECT_TRUE(parser.errors.empty());
}

TEST(DescParserTest, ListParameters)
{
    RecordingParser parser;
    ASSERT_TRUE(parser.Run("Define X 5"));
    ASSERT_TRUE(parser.Run("Define L ('a', (1, 2))"));
    ListDataElement out;
    // Names inside the list are replaced recursively and quotes are stripped; a name bound to a
    // list also works. A single value or an unknown bare name fails without calling Error.
    EXPECT_TRUE(parser.GetListParam(*Parameter(parser, "(X, 'q', (X))"), out));
    EXPECT_EQ(DescParser::ElementToText(out), "(5, q, (5))");
    EXPECT_TRUE(parser.GetListParam(*Parameter(parser, "l"), out));
    EXPECT_EQ(DescParser::ElementToText(out), "(a, (1, 2))");
    EXPECT_FALSE(parser.GetListParam(*Parameter(parser, "X"), out));
    EXPECT_FALSE(parser.GetListParam(*Parameter(parser, "nothing"), out));
    EXPECT_TRUE(parser.errors.empty());
    // Only an undefined name inside a list reports an error.
    EXPECT_FALSE(parser.GetListParam(*Parameter(parser, "(nothing)"), out));
    EXPECT_EQ(parser.errors, std::vector<std::string>{"Unable to Dereference \"nothing\""});
}

TEST(DescParserTest, StringListParameters)
{
    RecordingParser parser;
    ASSERT_TRUE(parser.Run("Define Chars ('a', 'b', ',')"));
    ASSERT_TRUE(parser.Run("Define One 'a'"));
    std::vector<std::string> out;
    // Numbers pass as text, so 5 becomes "5". A nested list fails and leaves out empty, a name
    // bound to a single string fails without calling Error, and an undefined name reports one.
    EXPECT_TRUE(parser.GetStringListParam(*Parameter(parser, "chars"), out));
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b", ","}));
    EXPECT_TRUE(parser.GetStringListParam(*Parameter(parser, "('x', \"y\", 5)"), out));
    EXPECT_EQ(out, (std::vector<std::string>{"x", "y", "5"}));
    EXPECT_FALSE(parser.GetStringListParam(*Parameter(parser, "('x', (1))"), out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(parser.GetStringListParam(*Parameter(parser, "one"), out));
    EXPECT_TRUE(parser.errors.empty());
    EXPECT_FALSE(parser.GetStringListParam(*Parameter(parser, "missing"), out));
    EXPECT_EQ(parser.errors, std::vector<std::string>{"Unable to Dereference \"missing\""});
}

TEST(DescParserTest, NumberListParameters)
{
    RecordingParser parser;
    ASSERT_TRUE(parser.Run("Define W (3, 4)"));
    std::vector<int> ints;
    // Hexadecimal is accepted (0x10 gives 16), but quoted text, a leading plus and a decimal point
    // each make the whole list fail.
    EXPECT_TRUE(parser.GetIntListParam(*Parameter(parser, "(1, 0x10, -3)"), ints));
    EXPECT_EQ(ints, (std::vector<int>{1, 16, -3}));
    EXPECT_TRUE(parser.GetIntListParam(*Parameter(parser, "w"), ints));
    EXPECT_EQ(ints, (std::vector<int>{3, 4}));
    EXPECT_FALSE(parser.GetIntListParam(*Parameter(parser, "(1, 'a')"), ints));
    EXPECT_FALSE(parser.GetIntListParam(*Parameter(parser, "(+1)"), ints));
    EXPECT_FALSE(parser.GetIntListParam(*Parameter(parser, "(1.5)"), ints));
    std::vector<double> doubles;
    EXPECT_TRUE(parser.GetDoubleListParam(*Parameter(parser, "(1, 0.5, -2)"), doubles));
    EXPECT_EQ(doubles, (std::vector<double>{1, 0.5, -2}));
    // Decimal fractions and negatives pass as doubles, but exponent notation fails.
    EXPECT_FALSE(parser.GetDoubleListParam(*Parameter(parser, "(1e3)"), doubles));
    EXPECT_TRUE(parser.errors.empty());
}

} // namespace
