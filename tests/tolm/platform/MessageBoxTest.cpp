/*
 * Tests the message box layer. DefaultAnswer picks an answer from the default-button flag.
 * ShowMessageBox either hands the owner, UTF-8 text, caption and flags to an installed
 * MessageBoxSink and returns that sink's answer, or, with no sink and the dummy video driver,
 * prints the box to stderr and returns the default answer. The sink is process-wide, so a test
 * that installs one must remove it before the sink object goes out of scope.
 */
#include "platform/MessageBox.h"

#include "support/WorkingFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace Platform;

namespace {

// Records the arguments of the latest Show call and always answers IDNO, so a test can check both
// what reached the sink and that the sink's answer is what the caller gets.
struct RecordingSink : MessageBoxSink
{
    int Show(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t flags) override
    {
        shownOwner = owner;
        shownText = text;
        shownCaption = caption;
        shownFlags = flags;
        return IDNO;
    }
    WindowHandle shownOwner = 0;
    std::string shownText;
    std::string shownCaption;
    uint32_t shownFlags = 0;
};

} // namespace

TEST(MessageBoxTest, DefaultAnswerIsTheDefaultButtonOfTheBox)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        int answer;
    };
    // A default-button flag past the box's last button does not move the answer: OK with
    // MB_DEFBUTTON2 still answers IDOK, the box's only button.
    const Case cases[] = {
        {"ok", MB_OK | MB_ICONERROR, IDOK},
        {"yes/no", MB_YESNO | MB_ICONQUESTION, IDYES},
        {"yes/no, second default", MB_YESNO | MB_DEFBUTTON2, IDNO},
        {"yes/no/cancel, third default", MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {"ok, no second button", MB_OK | MB_DEFBUTTON2, IDOK},
        {"retry/cancel", MB_RETRYCANCEL, IDRETRY},
        {"abort/retry/ignore", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultAnswer(c.flags), c.answer) << c.name;
    }
}

TEST(MessageBoxTest, HeadlessBoxPrintsCaptionAndTextAndTakesTheDefault)
{
    // Overwrite flag 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    testing::internal::CaptureStderr();
    int answer = ShowMessageBox(0, "Caf\xE9 closed", "FATAL ERROR", MB_YESNO | MB_DEFBUTTON2 | MB_ICONERROR);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDNO);
    // The line reads 'caption: text [default button]', and the input byte 0xE9 comes out
    // re-encoded as two UTF-8 bytes.
    EXPECT_EQ(printed, "FATAL ERROR: Caf\xC3\xA9 closed [No]\n");
}

TEST(MessageBoxTest, HeadlessErrorNamesEachFileAsThePathOnDisk)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    WorkingFolder folder;
    folder.Write("gfx/Blocks/A.png", "");
    const std::string here = Platform::CurrentFolder();
    struct Case
    {
        const char* name;
        const char* text;
        uint32_t flags;
        std::string printed;
    };
    // In error boxes, backslashes become slashes and a relative name is put under the current
    // folder whether or not it exists. A name found on disk takes its on-disk case. Absolute paths
    // and web addresses keep their start, and CRLF becomes LF. Without MB_ICONERROR, '12/64' is
    // printed unchanged.
    const Case cases[] = {
        {"data name, nothing on disk", "Unable to open properties file properties\\trans.xml", MB_OK | MB_ICONERROR,
         "Unable to open properties file " + here + "/properties/trans.xml"},
        {"quoted, cased as on disk", "Signature check failed on 'GFX\\blocks\\a.png'", MB_OK | MB_ICONERROR,
         "Signature check failed on '" + here + "/gfx/Blocks/A.png'"},
        {"slashes already", "Failed to load image: gfx/sounds/missing.ogg", MB_OK | MB_ICONERROR,
         "Failed to load image: " + here + "/gfx/sounds/missing.ogg"},
        {"absolute", "Unable to open file /opt\\x.xml", MB_OK | MB_ICONERROR, "Unable to open file /opt/x.xml"},
        {"web address and lines", "Get it at https://example.org/a\r\nsoon", MB_OK | MB_ICONERROR,
         "Get it at https://example.org/a\nsoon"},
        {"no error box", "Video Memory: 12/64 KB", MB_OK, "Video Memory: 12/64 KB"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        ShowMessageBox(0, c.text, "FATAL ERROR", c.flags);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "FATAL ERROR: " + c.printed + " [OK]\n") << c.name;
    }
}

TEST(MessageBoxTest, InstalledSinkSeesUtf8TextsAndAnswers)
{
    RecordingSink sink;
    SetMessageBoxSink(&sink);
    EXPECT_EQ(ShowMessageBoxWide(7, u"\u20AC 5", u"Price", MB_YESNO), IDNO);
    EXPECT_EQ(sink.shownOwner, 7u);
    EXPECT_EQ(sink.shownText, "\xE2\x82\xAC 5");
    EXPECT_EQ(sink.shownCaption, "Price");
    EXPECT_EQ(sink.shownFlags, MB_YESNO);
    ShowMessageBox(0, "\x80", "x", MB_OK);
    EXPECT_EQ(sink.shownText, "\xE2\x82\xAC");
    // This sink lives on the stack, so it must be removed before the test returns.
    SetMessageBoxSink(nullptr);
}
