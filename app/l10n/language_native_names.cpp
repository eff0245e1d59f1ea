/*
 * Supplies one constant, ordered list that pairs locale tags with the names of their languages,
 * each written in its own script.
 */
#include "app/l10n/language_native_names.h"

namespace qm {

// The list is built on the first call and then shared, so the returned reference stays valid for
// the rest of the run. It is a vector because the order carries meaning, which a hash would lose;
// finding a tag therefore takes a scan, and nothing here rejects a tag entered twice.
const std::vector<std::pair<QString, QString>>& languageNativeNames() {
    // Chinese has two entries: the bare zh stands for Traditional, and Simplified needs the
    // country part, as in fontFamiliesFor.
    static const std::vector<std::pair<QString, QString>> names{
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("fil"), QStringLiteral("Filipino")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("id"), QStringLiteral("Bahasa Indonesia")},
        {QStringLiteral("it"), QStringLiteral("Italiano")},
        {QStringLiteral("jv"), QStringLiteral("Basa Jawa")},
        {QStringLiteral("ms"), QStringLiteral("Bahasa Melayu")},
        {QStringLiteral("pt"), QStringLiteral("Português")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("tr"), QStringLiteral("Türkçe")},
        {QStringLiteral("vi"), QStringLiteral("Tiếng Việt")},
        {QStringLiteral("zh"), QStringLiteral("繁體中文")},
        {QStringLiteral("zh_SG"), QStringLiteral("简体中文(新加坡)")},
        {QStringLiteral("bn"), QStringLiteral("বাংলা")},
        {QStringLiteral("my"), QStringLiteral("မြန်မာ")},
        {QStringLiteral("km"), QStringLiteral("ភាសាខ្មែរ")},
        {QStringLiteral("hi"), QStringLiteral("हिन्दी")},
        {QStringLiteral("ja"), QStringLiteral("日本語")},
        {QStringLiteral("ko"), QStringLiteral("한국어")},
        {QStringLiteral("ru"), QStringLiteral("Русский")},
        {QStringLiteral("ta"), QStringLiteral("தமிழ்")},
        {QStringLiteral("te"), QStringLiteral("తెలుగు")},
        {QStringLiteral("th"), QStringLiteral("ไทย")},
        {QStringLiteral("ar"), QStringLiteral("العربية")},
        {QStringLiteral("fa"), QStringLiteral("فارسی")},
        {QStringLiteral("ur"), QStringLiteral("اردو")},
    };
    return names;
}

}  // namespace qm
