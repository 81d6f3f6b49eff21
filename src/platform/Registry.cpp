#include "platform/Registry.h"

#include "platform/AtomicFile.h"
#include "platform/Compare.h"
#include "platform/Win1252.h"
#include "platform/XdgPaths.h"

#include <algorithm>
#include <string_view>

#include <unicode/uchar.h>

namespace fs = std::filesystem;

namespace {

constexpr const char *kRootName = "HKEY_CLASSES_ROOT";
constexpr std::size_t kMaxKeyName = 255;

// Order of subkeys: by name with case ignored, as the registry enumerates them.
std::u32string sortKey(std::string_view name)
{
    std::u32string out;
    for (const char c : name)
        out.push_back(static_cast<char32_t>(u_toupper(W1252ToUnicode(static_cast<unsigned char>(c)))));
    return out;
}

// "a\b\c" into its names; nothing when a name is empty, too long, or holds a byte the store
// cannot keep on one line.
std::optional<std::vector<std::string>> splitKeyPath(const std::string &subKey)
{
    std::vector<std::string> parts;
    if (subKey.empty())
        return parts;
    std::size_t pos = 0;
    while (true) {
        const std::size_t sep = subKey.find('\\', pos);
        std::string part = subKey.substr(pos, sep == std::string::npos ? std::string::npos : sep - pos);
        if (part.empty() || part.size() > kMaxKeyName ||
            part.find_first_of(std::string_view("\r\n\0[]", 5)) != std::string::npos)
            return std::nullopt;
        parts.push_back(std::move(part));
        if (sep == std::string::npos)
            return parts;
        pos = sep + 1;
    }
}

bool storable(const std::string &text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// A quoted REGEDIT4 string at the start of s: its text, and s moved past the closing quote.
std::optional<std::string> takeQuoted(std::string_view &s)
{
    if (s.empty() || s.front() != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            out.push_back(s[++i]);
        } else if (s[i] == '"') {
            s.remove_prefix(i + 1);
            return out;
        } else {
            out.push_back(s[i]);
        }
    }
    return std::nullopt;
}

std::string_view trimmedLine(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

std::string RegEscape(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

} // namespace

fs::path RegistryStoreFileName()
{
    return XdgDataHome() / "merkwerk" / "registry.reg";
}

struct TRegistry::Node {
    std::string name;
    // Value name ("" for the default value) and its data as the store writes it after "=",
    // so that values of other types pass through untouched.
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::unique_ptr<Node>> children;

    Node *child(std::string_view n) const
    {
        for (const auto &c : children) {
            if (SameNameIgnoreCase(c->name, n))
                return c.get();
        }
        return nullptr;
    }

    Node *addChild(const std::string &n)
    {
        if (Node *c = child(n))
            return c;
        auto node = std::make_unique<Node>();
        node->name = n;
        const std::u32string k = sortKey(n);
        auto at = std::find_if(children.begin(), children.end(),
                               [&](const std::unique_ptr<Node> &c) { return k < sortKey(c->name); });
        return children.insert(at, std::move(node))->get();
    }

    std::string *value(std::string_view n)
    {
        for (auto &v : values) {
            if (SameNameIgnoreCase(v.first, n))
                return &v.second;
        }
        return nullptr;
    }

    void write(std::string &out, const std::string &path, bool isRoot) const
    {
        if (!isRoot || !values.empty()) {
            out += "[" + path + "]\r\n";
            for (const auto &[n, data] : values)
                out += (n.empty() ? std::string("@") : "\"" + RegEscape(n) + "\"") + "=" + data + "\r\n";
            out += "\r\n";
        }
        for (const auto &c : children)
            c->write(out, path + "\\" + c->name, false);
    }
};

TRegistry::TRegistry() : FStore(RegistryStoreFileName()), FTop(std::make_unique<Node>())
{
    load();
}

TRegistry::~TRegistry() = default;

void TRegistry::load()
{
    FTop = std::make_unique<Node>();
    FTop->addChild(kRootName);
    std::string bytes;
    if (!ReadWholeFile(FStore, bytes))
        return;
    Node *current = nullptr;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t lf = bytes.find('\n', pos);
        if (lf == std::string::npos)
            lf = bytes.size();
        std::string_view line = trimmedLine(std::string_view(bytes).substr(pos, lf - pos));
        pos = lf + 1;
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            current = nullptr;
            const std::string path(line.substr(1, line.size() - 2));
            if (path.empty() || path.front() == '-') // a deletion, as in files meant for import
                continue;
            const auto parts = splitKeyPath(path);
            if (!parts || parts->empty())
                continue;
            current = FTop.get();
            for (const auto &p : *parts)
                current = current->addChild(p);
            continue;
        }
        if (!current)
            continue;
        std::string name;
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else if (auto quoted = takeQuoted(line)) {
            name = *quoted;
        } else {
            continue;
        }
        if (line.empty() || line.front() != '=')
            continue;
        std::string data(line.substr(1));
        // Binary data goes on over lines that end in "\".
        while (!data.empty() && data.back() == '\\' && data.front() != '"' && pos < bytes.size()) {
            data.pop_back();
            lf = bytes.find('\n', pos);
            if (lf == std::string::npos)
                lf = bytes.size();
            data += trimmedLine(std::string_view(bytes).substr(pos, lf - pos));
            pos = lf + 1;
        }
        if (std::string *existing = current->value(name))
            *existing = data;
        else
            current->values.emplace_back(name, data);
    }
}

bool TRegistry::save()
{
    std::string out = "REGEDIT4\r\n\r\n";
    for (const auto &root : FTop->children)
        root->write(out, root->name, true);
    std::error_code ec;
    fs::create_directories(FStore.parent_path(), ec);
    if (!ec && WriteFileAtomically(FStore, out))
        return true;
    load(); // what is in memory must not run ahead of the store
    return false;
}

bool TRegistry::storeWritable() const
{
    return CanReplaceFile(FStore);
}

const TRegistry::Handle *TRegistry::handle(HKEY key) const
{
    static const Handle classesRoot{{kRootName}, RegAccess::AllAccess};
    if (key == HKEY_CLASSES_ROOT)
        return &classesRoot;
    const auto it = FHandles.find(key);
    return it == FHandles.end() ? nullptr : &it->second;
}

TRegistry::Node *TRegistry::resolve(const std::vector<std::string> &path) const
{
    Node *node = FTop.get();
    for (const auto &p : path) {
        node = node->child(p);
        if (!node)
            return nullptr;
    }
    return node;
}

std::optional<HKEY> TRegistry::openHandle(std::vector<std::string> path, RegAccess access)
{
    const HKEY key = FNextHandle++;
    FHandles.emplace(key, Handle{std::move(path), access});
    return key;
}

std::optional<HKEY> TRegistry::CreateKey(HKEY parent, const std::string &subKey)
{
    const Handle *h = handle(parent);
    const auto parts = splitKeyPath(subKey);
    if (!h || !parts || !storeWritable())
        return std::nullopt;
    Node *node = resolve(h->path);
    if (!node)
        return std::nullopt;
    std::vector<std::string> path = h->path;
    path.insert(path.end(), parts->begin(), parts->end());
    if (!resolve(path)) {
        for (const auto &p : *parts)
            node = node->addChild(p);
        if (!save())
            return std::nullopt;
    }
    return openHandle(std::move(path), RegAccess::AllAccess);
}

std::optional<HKEY> TRegistry::OpenKey(HKEY parent, const std::string &subKey, RegAccess access)
{
    const Handle *h = handle(parent);
    const auto parts = splitKeyPath(subKey);
    if (!h || !parts)
        return std::nullopt;
    std::vector<std::string> path = h->path;
    path.insert(path.end(), parts->begin(), parts->end());
    if (!resolve(path) || (access == RegAccess::AllAccess && !storeWritable()))
        return std::nullopt;
    return openHandle(std::move(path), access);
}

void TRegistry::CloseKey(HKEY key)
{
    FHandles.erase(key);
}

bool TRegistry::SetStringValue(HKEY key, const std::string &name, const std::string &text)
{
    const Handle *h = handle(key);
    if (!h || h->access != RegAccess::AllAccess || !storable(name) || !storable(text) || !storeWritable())
        return false;
    Node *node = resolve(h->path);
    if (!node)
        return false;
    const std::string data = "\"" + RegEscape(text) + "\"";
    if (std::string *existing = node->value(name)) {
        if (*existing == data)
            return true; // nothing changes, so the store is left as it is
        *existing = data;
    } else {
        node->values.emplace_back(name, data);
    }
    return save();
}

std::optional<std::string> TRegistry::ReadStringValue(HKEY key, const std::string &name) const
{
    const Handle *h = handle(key);
    Node *node = h ? resolve(h->path) : nullptr;
    const std::string *data = node ? node->value(name) : nullptr;
    if (!data)
        return std::nullopt;
    std::string_view rest(*data);
    auto text = takeQuoted(rest);
    if (!text || !rest.empty())
        return std::nullopt;
    return text;
}

std::optional<TRegistry::KeyInfo> TRegistry::QueryInfoKey(HKEY key) const
{
    const Handle *h = handle(key);
    Node *node = h ? resolve(h->path) : nullptr;
    if (!node)
        return std::nullopt;
    KeyInfo info;
    info.subKeys = static_cast<std::uint32_t>(node->children.size());
    for (const auto &c : node->children)
        info.maxSubKeyLen = std::max(info.maxSubKeyLen, static_cast<std::uint32_t>(c->name.size()));
    return info;
}

std::optional<std::string> TRegistry::EnumKey(HKEY key, std::uint32_t index, std::uint32_t bufferSize) const
{
    const Handle *h = handle(key);
    Node *node = h ? resolve(h->path) : nullptr;
    if (!node || index >= node->children.size())
        return std::nullopt;
    const std::string &name = node->children[index]->name;
    if (name.size() + 1 > bufferSize)
        return std::nullopt;
    return name;
}

bool TRegistry::DeleteKey(HKEY parent, const std::string &subKey)
{
    const Handle *h = handle(parent);
    const auto parts = splitKeyPath(subKey);
    if (!h || h->access != RegAccess::AllAccess || !parts || parts->empty() || !storeWritable())
        return false;
    std::vector<std::string> path = h->path;
    path.insert(path.end(), parts->begin(), parts->end() - 1);
    Node *owner = resolve(path);
    Node *victim = owner ? owner->child(parts->back()) : nullptr;
    if (!victim || !victim->children.empty())
        return false;
    std::erase_if(owner->children, [victim](const std::unique_ptr<Node> &c) { return c.get() == victim; });
    return save();
}
