#pragma once
// The texts of the language screen: it asks in both languages at once.

#include <string_view>

namespace quarne {

constexpr std::string_view LanguageQuestion =
    "Choisissez votre Langue ?              Choice your Language ?";
constexpr std::string_view LanguageKeyHint =
    "      Pressez <F>                         Press <G> Key ";
constexpr std::string_view LanguageFlagHint =
    "où cliquez sur le drapeau                or Click on Flag";

}  // namespace quarne
