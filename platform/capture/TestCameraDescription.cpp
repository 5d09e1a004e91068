/*
 * Turns a test camera description text into a TestCameraDescription. Parse cuts the text at
 * newlines and hands each line to ParseLine, which drops the '#' comment, splits the rest into
 * words and dispatches on the first word, either to ParseFormat, ParseProperty or ParsePropertySet
 * or to its own handling of the short keywords. The first line that fails stops the parse, with
 * its number put before the reason in error; Read loads a whole file and parses it the same way.
 */
#include "platform/capture/TestCameraDescription.h"

#include "platform/com/ComApi.h"
#include "platform/com/Text.h"
#include "platform/convert/FormatConverters.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

namespace platform {

namespace {

// Indexed by the CameraProperty value: CameraPropertyName reads it that way, and ParseProperty
// uses a name's position here as its index into description.properties.
constexpr const char* kPropertyNames[kCameraPropertyCount] = {"exposure", "focus", "zoom", "white-balance",
    "brightness", "sharpness", "contrast", "gamma", "gain", "saturation", "backlight-compensation"};

struct SubtypeRow {
    const char* name;
    uint32_t compression;
    uint16_t bitCount;
    bool evenSize;
};

// Each subtype word a format line may use, with the compression and bits per pixel it sets; a
// format of an evenSize subtype is refused unless both its width and height are even.
constexpr SubtypeRow kSubtypes[] = {
    {"RGB24", kCompressionRgb, 24, false},
    {"RGB32", kCompressionRgb, 32, false},
    {"YUY2", MakeFourcc('Y', 'U', 'Y', '2'), 16, true},
    {"NV12", MakeFourcc('N', 'V', '1', '2'), 12, true},
    {"I420", MakeFourcc('I', '4', '2', '0'), 12, true},
    {"MJPG", MakeFourcc('M', 'J', 'P', 'G'), 24, false},
};

// Larger descriptions are no hand-written test camera.
constexpr size_t kMaxFormats = 4096;

// Splits at runs of spaces, tabs and carriage returns, so the '\r' of a CRLF line never ends up in
// a word; a blank line gives no words.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos)
            break;
        const size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

// True only when the whole word is a number of type T, so "30fps" and "" both fail; from_chars
// accepts no leading '+', and no '-' for an unsigned T.
template <class T> bool Number(std::string_view word, T& value)
{
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

const SubtypeRow* FindSubtype(std::string_view name)
{
    for (const SubtypeRow& row : kSubtypes)
        if (name == row.name)
            return &row;
    return nullptr;
}

bool ParseFormat(const std::vector<std::string_view>& words, CaptureFormat& format, std::string& error)
{
    // words[0] is the keyword, so fewer than five words give a null subtype, and the || chain then
    // stops before words[2] to words[4] are read.
    const SubtypeRow* subtype = words.size() >= 5 ? FindSubtype(words[1]) : nullptr;
    uint32_t framesPerSecond = 0;
    if (!subtype || words.size() > 6 || !Number(words[2], format.width) || !Number(words[3], format.height)
        || !Number(words[4], framesPerSecond)) {
        error = "format needs a subtype, width, height, frames per second and an optional bit rate";
        return false;
    }
    if (!IsPlausibleFrameSize(format.width, format.height)
        || (subtype->evenSize && (format.width % 2 || format.height % 2))) {
        error = "format size out of range";
        return false;
    }
    format.compression = subtype->compression;
    format.bitCount = subtype->bitCount;
    // With 0 frames per second, the interval, time per frame and bit rate keep their constructed
    // values. For "format YUY2 640 480 30", 10,000,000 / 30 gives 333,333 (100-ns units), and 640
    // * 480 * 16 * 30 gives a bit rate of 147,456,000; larger products are clamped to the uint32_t
    // maximum.
    if (framesPerSecond > 0) {
        format.intervalNumerator = 1;
        format.intervalDenominator = framesPerSecond;
        format.averageTimePerFrame = 10'000'000 / framesPerSecond;
        const uint64_t rate = static_cast<uint64_t>(format.width) * static_cast<uint64_t>(format.height)
            * format.bitCount * framesPerSecond;
        format.bitRate
            = static_cast<uint32_t>(std::min<uint64_t>(rate, std::numeric_limits<uint32_t>::max()));
    }
    // A sixth word replaces the computed rate, so "0" records the bit rate as unknown.
    if (words.size() == 6 && !Number(words[5], format.bitRate)) {
        error = "bad bit rate";
        return false;
    }
    return true;
}

bool ParseProperty(
    const std::vector<std::string_view>& words, TestCameraDescription& description, std::string& error)
{
    // kCameraPropertyCount stands for a name that was not found; a property given twice keeps its
    // last line, which is stored over the first.
    size_t index = kCameraPropertyCount;
    if (words.size() >= 2)
        for (size_t i = 0; i < kCameraPropertyCount; ++i)
            if (words[1] == kPropertyNames[i])
                index = i;
    PropertyRange range;
    if (index == kCameraPropertyCount || words.size() < 7 || words.size() > 8
        || !Number(words[2], range.minimum) || !Number(words[3], range.maximum)
        || !Number(words[4], range.step) || !Number(words[5], range.defaultValue)) {
        error = "property needs a known name, minimum, maximum, step, default and capabilities";
        return false;
    }
    for (size_t i = 6; i < words.size(); ++i) {
        if (words[i] == "auto")
            range.flags |= kPropertyFlagAuto;
        else if (words[i] == "manual")
            range.flags |= kPropertyFlagManual;
        else {
            error = "capabilities are auto and/or manual";
            return false;
        }
    }
    // Checked only after the words parse: "property brightness 0 255 1 300 manual" fails here
    // because its default lies above its maximum, while a step of 0 passes.
    if (range.minimum > range.maximum || range.step < 0 || range.defaultValue < range.minimum
        || range.defaultValue > range.maximum) {
        error = "property range out of order";
        return false;
    }
    description.properties[index] = range;
    return true;
}

bool ParsePropertySet(
    const std::vector<std::string_view>& words, TestCameraPropertySet& set, std::string& error)
{
    // Needs exactly four words, and the GUID must be text that CLSIDFromString accepts. Each line
    // appends a new set, so the same GUID may appear more than once.
    if (words.size() != 4 || !Number(words[2], set.support) || (words[3] != "S_OK" && words[3] != "S_FALSE")
        || FAILED(CLSIDFromString(FromUtf8(words[1]).c_str(), &set.set))) {
        error = "property-set needs a braced GUID, support flags and S_OK or S_FALSE";
        return false;
    }
    set.result = words[3] == "S_OK" ? S_OK : S_FALSE;
    return true;
}

bool ParseLine(std::string_view line, TestCameraDescription& description, std::string& error)
{
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> words = Words(line);
    if (words.empty())
        return true;
    const std::string_view keyword = words[0];
    if (keyword == "name") {
        // The name is taken from the raw line rather than from the words, so inner spaces survive
        // ("Studio Camera") while trailing blanks and '\r' are trimmed; a later name line replaces
        // an earlier one.
        const size_t start = line.find_first_not_of(" \t", line.find("name") + 4);
        const size_t end = line.find_last_not_of(" \t\r");
        description.name = FromUtf8(line.substr(start, end + 1 - start));
        return true;
    }
    // A known keyword with a wrong value, such as "scene blue", falls through to "unknown line".
    if (keyword == "scene" && words.size() == 2
        && (words[1] == "green-screen" || words[1] == "white-paper")) {
        description.scene
            = words[1] == "white-paper" ? TestCameraScene::WhitePaper : TestCameraScene::GreenScreen;
        return true;
    }
    if (keyword == "in-use" && words.size() == 2 && (words[1] == "yes" || words[1] == "no")) {
        description.inUse = words[1] == "yes";
        return true;
    }
    if (keyword == "still-starting" && words.size() == 2 && (words[1] == "yes" || words[1] == "no")) {
        description.stillStarting = words[1] == "yes";
        return true;
    }
    if (keyword == "format") {
        CaptureFormat format;
        if (!ParseFormat(words, format, error))
            return false;
        if (description.formats.size() == kMaxFormats) {
            error = "too many formats";
            return false;
        }
        description.formats.push_back(format);
        return true;
    }
    if (keyword == "property")
        return ParseProperty(words, description, error);
    if (keyword == "property-set") {
        TestCameraPropertySet set;
        if (!ParsePropertySet(words, set, error))
            return false;
        description.propertySets.push_back(set);
        return true;
    }
    error = "unknown line";
    return false;
}

} // namespace

const char* CameraPropertyName(CameraProperty property)
{
    return kPropertyNames[static_cast<size_t>(property)];
}

std::optional<TestCameraDescription> TestCameraDescription::Parse(std::string_view text, std::string& error)
{
    TestCameraDescription description;
    size_t lineNumber = 0;
    // Lines are counted from 1; a last line with no newline still ends the loop, since end then
    // equals text.size() and remove_prefix empties the view.
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = std::min(text.find('\n'), text.size());
        if (!ParseLine(text.substr(0, end), description, error)) {
            error = "line " + std::to_string(lineNumber) + ": " + error;
            return std::nullopt;
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    // Empty or comment-only text fails here, because name is the one line a description must have.
    if (description.name.empty()) {
        error = "no name";
        return std::nullopt;
    }
    return description;
}

std::optional<TestCameraDescription> TestCameraDescription::Read(
    const std::filesystem::path& file, std::string& error)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        error = "cannot open " + file.string();
        return std::nullopt;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    return Parse(text.str(), error);
}

} // namespace platform
