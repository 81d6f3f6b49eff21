#include "platform/Compare.h"

#include "platform/Win1252.h"

#include <memory>
#include <string_view>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {

std::unique_ptr<icu::Collator> makeCollator(const icu::Locale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (collator)
        collator->setStrength(icu::Collator::SECONDARY);
    return collator;
}

icu::Locale userLocale()
{
    icu::Locale locale = icu::Locale::getDefault();
    // The C/POSIX locale's collation orders letters by code point and so tells case apart:
    // a machine without a configured language gets the root collation instead.
    if (std::string_view(locale.getName()) == "en_US_POSIX" || std::string_view(locale.getLanguage()).empty())
        return icu::Locale::getRoot();
    return locale;
}

std::unique_ptr<icu::Collator> &collator()
{
    static std::unique_ptr<icu::Collator> instance = makeCollator(userLocale());
    return instance;
}

// Windows counts "ß" equal to "ss" when case is ignored; ICU's collation keeps a secondary
// difference between them, so the letter is spelt out before collating.
icu::UnicodeString toUnicode(const std::string &bytes)
{
    icu::UnicodeString out;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) == 0xDF)
            out.append(u"ss", 2);
        else
            out.append(static_cast<char16_t>(W1252ToUnicode(static_cast<unsigned char>(c))));
    }
    return out;
}

} // namespace

void SetCollationLocale(const char *localeName)
{
    collator() = makeCollator(icu::Locale(localeName));
}

bool AnsiSameText(const std::string &a, const std::string &b)
{
    const auto &c = collator();
    if (!c)
        return a == b;
    UErrorCode status = U_ZERO_ERROR;
    return c->compare(toUnicode(a), toUnicode(b), status) == UCOL_EQUAL && U_SUCCESS(status);
}

std::string AnsiSameTextKey(const std::string &text)
{
    const auto &c = collator();
    if (!c)
        return text;
    const icu::UnicodeString u = toUnicode(text);
    std::string key(64, '\0');
    for (;;) {
        // The length includes the key's closing zero byte.
        const int32_t length =
            c->getSortKey(u, reinterpret_cast<uint8_t *>(key.data()), static_cast<int32_t>(key.size()));
        if (length <= 0) // ICU could not make a key: the bytes themselves will do
            return text;
        if (length <= static_cast<int32_t>(key.size())) {
            key.resize(static_cast<std::size_t>(length));
            return key;
        }
        key.resize(static_cast<std::size_t>(length));
    }
}

bool SameNameIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        const UChar32 ca = u_toupper(W1252ToUnicode(static_cast<unsigned char>(a[i])));
        const UChar32 cb = u_toupper(W1252ToUnicode(static_cast<unsigned char>(b[i])));
        if (ca != cb)
            return false;
    }
    return true;
}
