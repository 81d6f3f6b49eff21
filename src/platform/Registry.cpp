#include "platform/Registry.h"

#include "platform/Compare.h"
#include "platform/Hex.h"
#include "platform/Win1252.h"
#include "platform/XdgPaths.h"

#include "files/OwnMarks.h"
#include "files/ReadFile.h"
#include "files/SafeWrite.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include <unicode/uchar.h>

namespace fs = std::filesystem;

namespace {

constexpr const char *kRootName = "HKEY_CLASSES_ROOT";
constexpr std::string_view kEmptyStore = "REGEDIT4\r\n\r\n";
constexpr std::size_t kMaxKeyName = 255;
// Key names below a root, at most: as deep as the Windows registry lets a tree grow.
constexpr std::size_t kMaxDepth = 512;

// Order of subkeys: by name with case ignored, as the registry enumerates them.
std::u32string sortKey(std::string_view name)
{
    std::u32string out;
    for (const char c : name)
        out.push_back(static_cast<char32_t>(u_toupper(W1252ToUnicode(static_cast<unsigned char>(c)))));
    return out;
}

bool storable(const std::string &text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// Text that cannot stay on one line between quotes goes into the store as the bytes of a
// REG_SZ with its terminating zero: hex(1):61,0d,0a,62,00.
constexpr std::string_view kHexText = "hex(1):";

std::string hexText(const std::string &text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out(kHexText);
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
        out.push_back(',');
    }
    out += "00";
    return out;
}

// The text of hex(1) data: byte pairs separated by commas, the last and only zero at the end.
std::optional<std::string> fromHexText(std::string_view data)
{
    data.remove_prefix(kHexText.size());
    std::string out;
    for (std::size_t i = 0;; i += 3) {
        if (i + 2 > data.size())
            return std::nullopt;
        const int hi = HexDigit(data[i]);
        const int lo = HexDigit(data[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        const char c = static_cast<char>(hi * 16 + lo);
        if (i + 2 == data.size())
            return c == '\0' ? std::optional<std::string>(out) : std::nullopt;
        if (c == '\0' || data[i + 2] != ',')
            return std::nullopt;
        out.push_back(c);
    }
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
        if (part.empty() || part.size() > kMaxKeyName || !storable(part))
            return std::nullopt;
        parts.push_back(std::move(part));
        if (sep == std::string::npos)
            return parts;
        pos = sep + 1;
    }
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
    std::u32string key; // sortKey(name): subkeys are kept in this order and found by it
    // Value name ("" for the default value) and its data as the store writes it after "=",
    // so that values of other types pass through untouched.
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::unique_ptr<Node>> children;

    std::vector<std::unique_ptr<Node>>::const_iterator lowerBound(const std::u32string &k) const
    {
        return std::lower_bound(
            children.begin(), children.end(), k,
            [](const std::unique_ptr<Node> &c, const std::u32string &x) { return c->key < x; });
    }

    Node *child(std::string_view n) const
    {
        const std::u32string k = sortKey(n);
        const auto it = lowerBound(k);
        return it != children.end() && (*it)->key == k ? it->get() : nullptr;
    }

    Node *addChild(const std::string &n)
    {
        std::u32string k = sortKey(n);
        const auto it = lowerBound(k);
        if (it != children.end() && (*it)->key == k)
            return it->get();
        auto node = std::make_unique<Node>();
        node->name = n;
        node->key = std::move(k);
        return children.insert(it, std::move(node))->get();
    }

    std::string *value(std::string_view n)
    {
        for (auto &v : values) {
            if (SameNameIgnoreCase(v.first, n))
                return &v.second;
        }
        return nullptr;
    }
};

// Builds the keys from a store's text. A key's subkeys arrive in the registry's order (as the
// store writes them) and are appended; a subkey that arrives out of order gives its parent a
// hash table by name, and that parent's subkeys are sorted once at the end. Keys with many
// values get such a table for their values. Looking names up one by one in sorted lists would
// make a store of many keys load in quadratic time.
class TRegistry::Loader {
public:
    Loader(Node &top, std::string_view bytes) : FTop(top), FBytes(bytes) {}

    void Load()
    {
        Node *current = nullptr;
        while (FPos < FBytes.size()) {
            std::string_view line = NextLine(FPos);
            if (line.empty() || line.front() == ';')
                continue;
            if (line.front() == '[' && line.back() == ']')
                current = Key(line.substr(1, line.size() - 2));
            else if (current)
                Value(current, line);
        }
        SortOutOfOrder();
    }

private:
    // Values a key may have before their names go into a table.
    static constexpr std::size_t kValuesScanned = 16;

    // The line from pos on, trimmed; pos moves past it.
    std::string_view NextLine(std::size_t &pos) const
    {
        std::size_t lf = FBytes.find('\n', pos);
        if (lf == std::string_view::npos)
            lf = FBytes.size();
        const std::string_view line = trimmedLine(FBytes.substr(pos, lf - pos));
        pos = lf + 1;
        return line;
    }

    // The key a "[path]" line names, made where missing; nothing for a line whose values are
    // to be passed over.
    Node *Key(std::string_view path)
    {
        if (path.empty() || path.front() == '-') // a deletion, as in files meant for import
            return nullptr;
        const auto parts = splitKeyPath(std::string(path));
        if (!parts || parts->empty() || parts->size() > kMaxDepth + 1)
            return nullptr; // nested deeper than any registry allows: refused with its values
        Node *node = &FTop;
        for (const auto &p : *parts)
            node = ChildOf(node, p);
        return node;
    }

    // A `"name"=data` or `@=data` line of the current key.
    void Value(Node *key, std::string_view line)
    {
        std::string name;
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else if (auto quoted = takeQuoted(line)) {
            name = *quoted;
        } else {
            return;
        }
        if (line.empty() || line.front() != '=')
            return;
        std::string data(line.substr(1));
        // Binary data goes on over lines that end in "\". A continuation without a line to go
        // on with (the end of the store, an empty line, a key) is broken: the value is dropped,
        // so that nothing written back can swallow what follows it.
        while (!data.empty() && data.back() == '\\' && data.front() != '"') {
            std::size_t next = FPos;
            const std::string_view more = next < FBytes.size() ? NextLine(next) : std::string_view();
            if (more.empty() || more.front() == '[')
                return;
            data.pop_back();
            data += more;
            FPos = next;
        }
        SetValue(key, std::move(name), std::move(data));
    }

    Node *ChildOf(Node *parent, const std::string &name)
    {
        std::u32string k = sortKey(name);
        auto &kids = parent->children;
        auto table = FChildTables.find(parent);
        if (table == FChildTables.end()) {
            if (!kids.empty() && kids.back()->key == k)
                return kids.back().get();
            if (!kids.empty() && k < kids.back()->key) { // out of order: from now on by table
                table = FChildTables.emplace(parent, std::unordered_map<std::u32string, Node *>()).first;
                for (const auto &c : kids)
                    table->second.emplace(c->key, c.get());
            }
        }
        if (table != FChildTables.end()) {
            const auto found = table->second.find(k);
            if (found != table->second.end())
                return found->second;
        }
        auto node = std::make_unique<Node>();
        node->name = name;
        node->key = std::move(k);
        if (table != FChildTables.end())
            table->second.emplace(node->key, node.get());
        kids.push_back(std::move(node));
        return kids.back().get();
    }

    void SetValue(Node *node, std::string name, std::string data)
    {
        auto &values = node->values;
        auto table = FValueTables.find(node);
        if (table == FValueTables.end()) {
            if (std::string *existing = node->value(name)) {
                *existing = std::move(data);
                return;
            }
            if (values.size() >= kValuesScanned) {
                table = FValueTables.emplace(node, std::unordered_map<std::u32string, std::size_t>()).first;
                for (std::size_t i = 0; i < values.size(); ++i)
                    table->second.emplace(sortKey(values[i].first), i);
            }
        }
        if (table != FValueTables.end()) {
            const auto [it, added] = table->second.try_emplace(sortKey(name), values.size());
            if (!added) {
                values[it->second].second = std::move(data);
                return;
            }
        }
        values.emplace_back(std::move(name), std::move(data));
    }

    // The subkeys that arrived out of order into the registry's order.
    void SortOutOfOrder()
    {
        for (const auto &[parent, table] : FChildTables) {
            auto &kids = parent->children;
            std::sort(kids.begin(), kids.end(),
                      [](const std::unique_ptr<Node> &a, const std::unique_ptr<Node> &b) {
                          return a->key < b->key;
                      });
        }
    }

    Node &FTop;
    std::string_view FBytes;
    std::size_t FPos = 0;
    std::unordered_map<Node *, std::unordered_map<std::u32string, Node *>> FChildTables;
    std::unordered_map<Node *, std::unordered_map<std::u32string, std::size_t>> FValueTables;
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
    FUnreadable = PresentButUnread(ReadFileBytes(FStore, bytes));
    Loader(*FTop, bytes).Load();
}

std::string TRegistry::StoreText() const
{
    std::string out(kEmptyStore);
    // Depth first in the registry's order, with an explicit stack: each entry is a key and the
    // length of its parent's path in `path`.
    std::string path;
    std::vector<std::pair<const Node *, std::size_t>> pending;
    for (std::size_t i = FTop->children.size(); i-- > 0;)
        pending.emplace_back(FTop->children[i].get(), 0);
    while (!pending.empty()) {
        const auto [node, parentLength] = pending.back();
        pending.pop_back();
        path.resize(parentLength);
        const bool isRoot = parentLength == 0;
        if (!isRoot)
            path += '\\';
        path += node->name;
        if (!isRoot || !node->values.empty()) {
            out += "[" + path + "]\r\n";
            for (const auto &[n, data] : node->values)
                out += (n.empty() ? std::string("@") : "\"" + RegEscape(n) + "\"") + "=" + data + "\r\n";
            out += "\r\n";
        }
        for (std::size_t i = node->children.size(); i-- > 0;) // the first on top
            pending.emplace_back(node->children[i].get(), path.size());
    }
    return out;
}

bool TRegistry::save()
{
    const std::string out = StoreText();
    if (out == kEmptyStore) {
        // Nothing left to keep: a missing store is the same empty registry, and leaves no
        // litter behind.
        std::error_code ec;
        if (fs::remove(FStore, ec) || !fs::exists(fs::symlink_status(FStore, ec))) {
            RemoveOwnFolders(FStore.parent_path());
            return true;
        }
    } else if (CreateOwnFolders(FStore.parent_path())) {
        if (WriteWholeFile(FStore, out, false))
            return true;
        RemoveOwnFolders(FStore.parent_path()); // made for nothing
    }
    load(); // what is in memory must not run ahead of the store
    return false;
}

bool TRegistry::storeWritable() const
{
    // A store that is there but cannot be read would lose everything we did not see.
    return !FUnreadable && CanWriteWholeFile(FStore, false);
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
    if (path.size() > kMaxDepth + 1)
        return std::nullopt;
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
    if (!h || h->access != RegAccess::AllAccess || !storable(name) || text.find('\0') != std::string::npos ||
        !storeWritable())
        return false;
    Node *node = resolve(h->path);
    if (!node)
        return false;
    const std::string data = storable(text) ? "\"" + RegEscape(text) + "\"" : hexText(text);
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
    if (std::string_view(*data).starts_with(kHexText))
        return fromHexText(*data);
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

void DeleteKeyTree(TRegistry &reg, HKEY parent, const std::string &subKey)
{
    if (const auto key = reg.OpenKey(parent, subKey, RegAccess::AllAccess)) {
        if (const auto info = reg.QueryInfoKey(*key)) {
            std::vector<std::string> names;
            for (std::uint32_t i = 0; i < info->subKeys; ++i) {
                if (auto sub = reg.EnumKey(*key, i, info->maxSubKeyLen + 1))
                    names.push_back(std::move(*sub));
            }
            for (const auto &sub : names)
                DeleteKeyTree(reg, *key, sub);
        }
        reg.CloseKey(*key);
    }
    reg.DeleteKey(parent, subKey);
}
