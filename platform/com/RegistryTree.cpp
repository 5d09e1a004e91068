/*
 * Converts a registry tree between its in-memory nodes and a line-based text form, and finds,
 * creates and removes keys by path. Serialize walks each hive depth first through AppendNode,
 * which writes a key line with the key's whole escaped path, then that key's values through
 * AppendValue, then its children. Parse reads the lines back: each key line makes or reopens its
 * node through Create, and the value lines after it fill that node. Every lookup goes through
 * FoldCase, so names that differ only in case share one map entry.
 */
#include "platform/com/RegistryTree.h"

#include "platform/com/Registry.h"
#include "platform/com/Text.h"

#include <charconv>
#include <cstring>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view kHeader = "tarnwick-registry\t1";
constexpr char kHexDigits[] = "0123456789abcdef";

// Escapes a field so it holds no tab, line end or raw control byte, which keeps one record on one
// line with tab-separated fields. Bytes of 0x80 and above pass through unchanged, so UTF-8
// sequences stay as they are.
void AppendEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0xF];
        } else {
            out += c;
        }
    }
}

// Gives 0 to 15, or -1 for a non-digit. Both cases are accepted, although AppendEscaped writes
// only lowercase.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Undoes AppendEscaped, then converts the UTF-8 to a wide string. Gives nullopt for an unknown
// escape, a cut-off escape, or bytes that are not valid UTF-8.
std::optional<std::wstring> Unescape(std::string_view field)
{
    std::string bytes;
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // A written field never holds a raw control byte, so one here means the file is damaged.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::nullopt;
        if (c != '\\') {
            bytes += c;
            continue;
        }
        // A backslash as the last byte has nothing to escape.
        if (++i >= field.size())
            return std::nullopt;
        switch (field[i]) {
        case '\\':
            bytes += '\\';
            break;
        case 't':
            bytes += '\t';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 'x': {
            // i is at the 'x', and both digits must lie inside the field. For "\x4" (size 3, i =
            // 1), i + 2 is 3, which is not below the size, so the field is refused.
            if (i + 2 >= field.size())
                return std::nullopt;
            const int high = HexValue(field[i + 1]);
            const int low = HexValue(field[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // For example, "\x7f" gives 7 * 16 + 15 = 127.
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    // \x escapes can form byte sequences that are not UTF-8, so validity is checked before the
    // conversion.
    if (!IsValidUtf8(bytes))
        return std::nullopt;
    return FromUtf8(bytes);
}

// Always gives at least one field, so Parse may read fields[0] without a check. Adjacent tabs give
// an empty field: "a\t\tb" splits into "a", "" and "b".
std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

// REG_SZ data that is whole characters, valid code points and exactly one terminator at the
// end is written as text; anything else keeps its bytes.
std::optional<std::wstring> AsText(const RegistryValue& value)
{
    // Empty data has no terminator, and a length that is not a multiple of the wide character size
    // cannot be whole characters; both keep their bytes.
    if (value.type != REG_SZ || value.data.empty() || value.data.size() % sizeof(wchar_t) != 0)
        return std::nullopt;
    std::wstring text(value.data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), value.data.data(), value.data.size());
    // The last unit must be the terminator. It is dropped here so that it is not written, and
    // ParseValue adds it back.
    if (text.back() != L'\0')
        return std::nullopt;
    text.pop_back();
    for (wchar_t c : text) {
        if (!IsUnicodeScalar(static_cast<char32_t>(c)))
            return std::nullopt;
    }
    return text;
}

// Picks one of three forms. The form is "sz" when AsText accepts the value. It is "dword" for a
// REG_DWORD of exactly sizeof(DWORD) bytes, copied as a number in host byte order. Otherwise it is
// "hex:" with the numeric type: type 3 with data {0x01, 0xAB} becomes "hex:3\t01ab". A REG_SZ that
// AsText rejects falls to the hex form and keeps its type.
void AppendValue(std::string& out, const RegistryValue& value)
{
    out += "value\t";
    AppendEscaped(out, ToUtf8(value.name));
    if (auto text = AsText(value)) {
        out += "\tsz\t";
        AppendEscaped(out, ToUtf8(*text));
    } else if (value.type == REG_DWORD && value.data.size() == sizeof(DWORD)) {
        DWORD number;
        std::memcpy(&number, value.data.data(), sizeof number);
        out += "\tdword\t";
        out += std::to_string(number);
    } else {
        out += "\thex:";
        out += std::to_string(value.type);
        out += '\t';
        for (BYTE b : value.data) {
            out += kHexDigits[b >> 4];
            out += kHexDigits[b & 0xF];
        }
    }
    out += '\n';
}

// path collects "\tname" for each ancestor, and is cut back afterwards so that siblings do not
// inherit it. For example, CLSID under HKEY_CLASSES_ROOT gives the line
// "key\tHKEY_CLASSES_ROOT\tCLSID". A key's values come right after its own line and before its
// children's lines, because Parse gives each value line to the last key line read.
void AppendNode(std::string& out, const RegistryNode& node, std::string& path)
{
    const size_t pathLength = path.size();
    path += '\t';
    AppendEscaped(path, ToUtf8(node.name));
    out += "key";
    out += path;
    out += '\n';
    for (const auto& [folded, value] : node.values)
        AppendValue(out, value);
    for (const auto& [folded, child] : node.children)
        AppendNode(out, *child, path);
    path.resize(pathLength);
}

// The whole text must be one number. An empty text, trailing characters, or a value too large for
// Number all fail.
template <class Number> bool ParseNumber(std::string_view text, Number& number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Needs exactly four fields: "value", the name, the kind and the payload. A "sz" payload is stored
// with its terminator, so data holds (length + 1) wide characters; this is the shape AsText
// accepts when the value is written again.
std::optional<RegistryValue> ParseValue(const std::vector<std::string_view>& fields)
{
    if (fields.size() != 4)
        return std::nullopt;
    auto name = Unescape(fields[1]);
    if (!name)
        return std::nullopt;
    RegistryValue value {*name, REG_NONE, {}};
    const std::string_view kind = fields[2];
    const std::string_view payload = fields[3];
    if (kind == "sz") {
        auto text = Unescape(payload);
        if (!text)
            return std::nullopt;
        value.type = REG_SZ;
        value.data.resize((text->size() + 1) * sizeof(wchar_t));
        std::memcpy(value.data.data(), text->c_str(), value.data.size());
    } else if (kind == "dword") {
        DWORD number;
        if (!ParseNumber(payload, number))
            return std::nullopt;
        value.type = REG_DWORD;
        value.data.resize(sizeof number);
        std::memcpy(value.data.data(), &number, sizeof number);
    } else if (kind.starts_with("hex:")) {
        // The type is read from after "hex:". The payload must have an even number of digits, and
        // an empty payload gives empty data.
        if (!ParseNumber(kind.substr(4), value.type) || payload.size() % 2 != 0)
            return std::nullopt;
        for (size_t i = 0; i < payload.size(); i += 2) {
            const int high = HexValue(payload[i]);
            const int low = HexValue(payload[i + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            value.data.push_back(static_cast<BYTE>(high * 16 + low));
        }
    } else {
        return std::nullopt;
    }
    return value;
}

} // namespace

// Takes one folded name per level, starting from the root. An empty path gives the root itself.
const RegistryNode* RegistryTree::Find(const RegistryPath& path) const
{
    const RegistryNode* node = &m_root;
    for (const auto& name : path) {
        const auto child = node->children.find(FoldCase(name));
        if (child == node->children.end())
            return nullptr;
        node = child->second.get();
    }
    return node;
}

RegistryNode* RegistryTree::Find(const RegistryPath& path)
{
    return const_cast<RegistryNode*>(std::as_const(*this).Find(path));
}

// operator[] inserts an empty pointer for a missing name, and it is filled here. A node keeps the
// spelling of the call that created it; a later call with other casing reuses the node without
// renaming it.
RegistryNode& RegistryTree::Create(const RegistryPath& path, bool& created)
{
    created = false;
    RegistryNode* node = &m_root;
    for (const auto& name : path) {
        auto& child = node->children[FoldCase(name)];
        if (!child) {
            child = std::make_unique<RegistryNode>();
            child->name = name;
            created = true;
        }
        node = child.get();
    }
    return *node;
}

// The root, an empty path, cannot be removed. Erasing the owning pointer destroys the key's whole
// subtree.
bool RegistryTree::Remove(const RegistryPath& path)
{
    if (path.empty())
        return false;
    RegistryNode* parent = Find(RegistryPath(path.begin(), path.end() - 1));
    return parent && parent->children.erase(FoldCase(path.back())) > 0;
}

// The root has no line of its own, and values held directly on the root are not written. An empty
// tree gives only the header line.
std::string RegistryTree::Serialize() const
{
    std::string out(kHeader);
    out += '\n';
    std::string path;
    for (const auto& [folded, hive] : m_root.children)
        AppendNode(out, *hive, path);
    return out;
}

// The first line must be the header, so empty text stays at first and is rejected. A value line
// before any key line, or any unknown record, makes the whole text fail.
std::optional<RegistryTree> RegistryTree::Parse(std::string_view text)
{
    RegistryTree tree;
    RegistryNode* current = nullptr;
    bool first = true;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt; // every record ends its line; a cut-off file is damaged
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (first) {
            if (line != kHeader)
                return std::nullopt;
            first = false;
            continue;
        }
        const auto fields = SplitFields(line);
        // A bare "key" line has a single field and falls to the rejecting branch.
        if (fields[0] == "key" && fields.size() >= 2) {
            RegistryPath path;
            for (size_t i = 1; i < fields.size(); ++i) {
                auto name = Unescape(fields[i]);
                // Empty names and names holding a backslash are refused.
                if (!name || name->empty() || name->find(L'\\') != std::wstring::npos)
                    return std::nullopt;
                path.push_back(std::move(*name));
            }
            bool created;
            current = &tree.Create(path, created);
        } else if (fields[0] == "value" && current) {
            auto value = ParseValue(fields);
            if (!value)
                return std::nullopt;
            auto folded = FoldCase(value->name);
            // A later value whose name folds the same replaces the earlier one. A repeated key
            // line reopens the same node through Create.
            current->values[std::move(folded)] = std::move(*value);
        } else {
            return std::nullopt;
        }
    }
    if (first)
        return std::nullopt;
    return tree;
}

} // namespace platform
