// Texts in the settings files: any script, ";", "~", line breaks and control characters come
// back as they were saved, and files of Latin-1 texts keep their bytes.
#include "tests/app/SettingsFileEnvironment.h"

#include <algorithm>

namespace testapp {
namespace {

namespace fs = std::filesystem;

// The value of the line of key in a file: between the blank and the line's last ";".
std::string ValueIn(const std::string& file, const std::string& key)
{
    // Only a key after a line feed matches, so a key on the file's first line gives "(none)"; the
    // trailing blank keeps a key from matching a longer key that begins with it.
    const size_t start = file.find("\n" + key + " ");
    if (start == std::string::npos)
        return "(none)";
    // Skips the line feed and the blank: for "\niGain 1;\r\n" found at 10, the value starts at 10
    // + 5 + 2 = 17.
    const size_t valueStart = start + key.size() + 2;
    // The value ends at the first ";\r\n", which is the line's last ";" as long as no ";" inside
    // is followed by "\r\n"; with none at all, find gives npos and substr takes the rest of the
    // file.
    return file.substr(valueStart, file.find(";\r\n", valueStart) - valueStart);
}

TEST_F(Settings, TextsAreReadUpToTheLastSemicolonOneBytePerCharacterOrInTheirForm)
{
    struct Case {
        std::string file;
        // A pointer to member lets one table check any wide text field of CSettings.
        std::wstring CSettings::*field;
        std::wstring expected;
    };
    const std::wstring documents = WideDocuments();
    const Case cases[] = {
        {"sMessageText Hello; world;\r\n", &CSettings::sMessageText, L"Hello; world"},
        {"sMessageText ;;\r\n", &CSettings::sMessageText, L";"},
        {"sMessageText a;b; after the last\r\n", &CSettings::sMessageText, L"a;b"},
        {"sMessageText   two blanks ;\r\n", &CSettings::sMessageText, L"  two blanks "},
        {"sMessageText ~/notes;\r\n", &CSettings::sMessageText, L"~/notes"},
        {"sWebcamName ~cam;\r\n", &CSettings::sWebcamName, L"~cam"},
        {"sBackgroundFilePath ~/beach.jpg;\r\n", &CSettings::sBackgroundFilePath, documents + L"/beach.jpg"},
        {"sBackgroundFilePath /mnt/~beach;x.jpg;\r\n", &CSettings::sBackgroundFilePath, L"/mnt/~beach;x.jpg"},
        {"sBackgroundFilePath /mnt/beach.jpg\r\n", &CSettings::sBackgroundFilePath, L""},
        {"sWebcamName Cam\xE9\xFF\x01;\n", &CSettings::sWebcamName, L"Cam\u00e9\u00ff\u0001"},
        {"sWebcamName a\rb;\n", &CSettings::sWebcamName, L"a\rb"},
        {std::string("sWebcamName a\0b;\n", 17), &CSettings::sWebcamName, std::wstring(L"a\0b", 3)},
        // The form names a character in one to six hex digits of either case.
        {"sWebcamResolution \\u{4F60}\\u{1f600}\\u{00041}\\u{A}\\u{10FFFF};\n", &CSettings::sWebcamResolution,
            L"\u4f60\U0001F600A\n\U0010FFFF"},
        {"sBackgroundFilePath \\u{7E}/x;\n", &CSettings::sBackgroundFilePath, documents + L"/x"},
        // What names no character is text as it stands.
        {"sMessageText \\u{} \\u{D800} \\u{110000} \\u{0000041} \\u{12 \\u{g} \\u{;\n",
            &CSettings::sMessageText, L"\\u{} \\u{D800} \\u{110000} \\u{0000041} \\u{12 \\u{g} \\u{"},
        {"sMessageText C:\\temp\\u0041\\;\n", &CSettings::sMessageText, L"C:\\temp\\u0041\\"},
        // A file without a message empties it; other texts stay.
        {"iGain 1;\n", &CSettings::sMessageText, L""},
        {"iGain 1;\n", &CSettings::sWebcamName, L"before"},
    };
    // The field holds "before" when the load starts, which is how the last two cases tell a field
    // the load emptied from one it left alone.
    for (const auto& c : cases)
        EXPECT_EQ(LoadedField(c.file, c.field, std::wstring(L"before")), c.expected) << c.file;
}

// Each text goes into every text field, and names the webcam's own file; ";" and "~" stand
// inside, at the start and at the end.
TEST_F(Settings, TextsInEveryScriptSurviveSaveLoadAndTheNextSaveByteForByte)
{
    struct Case {
        const char* script;
        std::wstring text;
        std::string form; // as the file holds it; empty: not checked
    };
    const Case cases[] = {
        {"Latin-1", L"Gr\u00fc\u00dfe, caf\u00e9 \u00bd \u00ff",
            "Gr\xFC\xDF"
            "e, caf\xE9 \xBD \xFF"},
        {"Cyrillic", L"\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440", ""},
        {"Greek", L"\u0393\u03b5\u03b9\u03ac \u03c3\u03bf\u03c5", ""},
        {"Chinese", L"\u4f60\u597d\u4e16\u754c", "\\u{4F60}\\u{597D}\\u{4E16}\\u{754C}"},
        {"Japanese", L"\u3053\u3093\u306b\u3061\u306f \u30ab\u30e1\u30e9", ""},
        {"Arabic", L"\u0645\u0631\u062d\u0628\u0627 \u0661\u0662", ""},
        {"Hebrew", L"\u05e9\u05dc\u05d5\u05dd", ""},
        {"Devanagari", L"\u0928\u092e\u0938\u094d\u0924\u0947", ""},
        {"emoji", L"\U0001F600 \U0001F44D\U0001F3FD \u2764\uFE0F",
            "\\u{1F600} \\u{1F44D}\\u{1F3FD} \\u{2764}\\u{FE0F}"},
        {"combining accents", L"e\u0301 a\u0308 n\u0303", "e\\u{301} a\\u{308} n\\u{303}"},
        {"mixed", L"Gr\u00fc\u00dfe \u2014 \u041f\u0440\u0438\u0432\u0435\u0442 \u4f60\u597d \u20ac", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Puts "~" at the start and ";" inside and at the end of every text.
        const std::wstring text = L"~" + c.text + L"; a~b;";
        CSettings saved;
        // The settings name is also the text, so the file it is saved to carries the script in its
        // own name.
        saved.sSettingsName = saved.sWebcamName = saved.sWebcamResolution = saved.sMessageText = text;
        // Here "~" stands inside a path rather than at its start, so loading must keep it and not
        // expand it to the documents folder.
        saved.sBackgroundFilePath = L"/elsewhere/" + text + L"/" + text + L".jpg";
        saved.Save();
        const std::string file = ReadFile(platform::ToUtf8(text));
        // There are still 33 lines, so no ";" in a text has split or cut a line.
        EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 33);
        if (!c.form.empty()) {
            // In the file, "~" and ";" stand as they are, and only the script's own characters
            // take the form.
            EXPECT_EQ(ValueIn(file, "sMessageText"), "~" + c.form + "; a~b;");
        }

        CSettings loaded;
        loaded.sSettingsName = text;
        ASSERT_TRUE(loaded.Load());
        EXPECT_EQ(loaded.sMessageText, text);
        EXPECT_EQ(loaded.sWebcamName, text);
        EXPECT_EQ(loaded.sWebcamResolution, text);
        EXPECT_EQ(loaded.sBackgroundFilePath, saved.sBackgroundFilePath);
        // Saving what was loaded must give the first file again, byte for byte.
        loaded.Save();
        EXPECT_EQ(ReadFile(platform::ToUtf8(text)), file);
    }
}

// Line breaks, control characters, the form's own introducer and wchar_t values that are no
// Unicode character.
TEST_F(Settings, EveryWideTextIsStoredOnItsOwnLineAndReadBack)
{
    struct Case {
        const char* name;
        std::wstring text;
        std::string form;
        std::wstring readBack;
    };
    // The explicit length of 12 keeps the leading "\0", which would otherwise end the literal.
    const std::wstring controls(L"\0\t\r\x01\x1b\x7f\x85\xa0 end", 12);
    const Case cases[] = {
        {"line feed", L"one\nbMirror 1", "one\\u{A}bMirror 1", L"one\nbMirror 1"},
        {"line end", L"one\r\nbMirror 1\r", "one\r\\u{A}bMirror 1\r", L"one\r\nbMirror 1\r"},
        {"other controls", controls, std::string("\0\t\r\x01\x1b\x7f\x85\xa0 end", 12), controls},
        {"Unicode line separators", L"a\u2028b\u2029c", "a\\u{2028}b\\u{2029}c", L"a\u2028b\u2029c"},
        {"introducer", L"\\u{41} \\u{ \\\\u{x}", "\\u{5C}u{41} \\u{5C}u{ \\\\u{5C}u{x}",
            L"\\u{41} \\u{ \\\\u{x}"},
        {"other backslashes", L"C:\\temp\\u\\", "C:\\temp\\u\\", L"C:\\temp\\u\\"},
        {"lone surrogates", L"a\xD800z\xDFFF", "a\\u{FFFD}z\\u{FFFD}", L"a\uFFFDz\uFFFD"},
        {"past U+10FFFF", std::wstring {L'a', wchar_t(0x110000), wchar_t(-1)}, "a\\u{FFFD}\\u{FFFD}",
            L"a\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSettings saved;
        saved.sSettingsName = L"Cam";
        saved.sMessageText = c.text;
        saved.Save();
        const std::string file = ReadFile("Cam");
        EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 33);
        EXPECT_EQ(ValueIn(file, "sMessageText"), c.form);

        CSettings loaded;
        loaded.sSettingsName = L"Cam";
        ASSERT_TRUE(loaded.Load());
        EXPECT_EQ(loaded.sMessageText, c.readBack);
        // bMirror staying 0 shows that the text's "bMirror 1" was not read as a setting.
        EXPECT_EQ(loaded.bMirror, 0);
        loaded.Save();
        EXPECT_EQ(ReadFile("Cam"), file);
    }
}

// Files the program wrote before it had a form for other characters: only Latin-1, ";" inside
// texts, backslashes and control characters.
TEST_F(Settings, FilesOfLatin1TextsReadAsBeforeAndSaveIdenticalBytes)
{
    const std::string texts[] = {
        "Sale; today only;",
        "C:\\temp\\new \\u0041 \\x{41}",
        std::string("\0\t\r\x01\x7f\x85\xa0\xff", 8),
        "~ caf\xE9 ~",
        "",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string file;
        for (const std::string line : {"sMessageText ", "sWebcamName ", "sWebcamResolution "})
            file += line + text + ";\r\n";
        WriteFile("Cam", file);

        CSettings loaded;
        loaded.sSettingsName = L"Cam";
        ASSERT_TRUE(loaded.Load());
        std::wstring wide;
        // Going through unsigned char makes "\xE9" give U+00E9 rather than a negative wchar_t.
        for (char c : text)
            wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
        EXPECT_EQ(loaded.sMessageText, wide);
        EXPECT_EQ(loaded.sWebcamName, wide);
        EXPECT_EQ(loaded.sWebcamResolution, wide);
        loaded.Save();
        for (const char* key : {"sMessageText", "sWebcamName", "sWebcamResolution"})
            EXPECT_EQ(ValueIn(ReadFile("Cam"), key), text) << key;
    }
}

} // namespace
} // namespace testapp
