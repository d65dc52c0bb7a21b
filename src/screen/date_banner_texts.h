#pragma once
// The names of the date banner, French and English side by side: weekdays by the
// clock's day of week (0 = Sunday), months by their number (index 0 is January).

#include "station/bilingual_text.h"

namespace quarne::date_banner_texts {

constexpr Bilingual WeekdayNames[7] = {
    {"Dimanche", "Sunday"},   {"Lundi", "Monday"},     {"Mardi", "Tuesday"},
    {"Mercredi", "Wednesday"}, {"Jeudi", "Thursday"}, {"Vendredi", "Friday"},
    {"Samedi", "Saturday"},
};

constexpr Bilingual MonthNames[12] = {
    {"Janvier", "junuary"},    {"Février", "february"}, {"Mars", "march"},
    {"Avril", "april"},        {"Mai", "may"},          {"Juin", "june"},
    {"Juillet", "july"},       {"Août", "august"},      {"Septembre", "september"},
    {"Octobre", "october"},    {"Novembre", "november"}, {"Décembre", "décember"},
};

}  // namespace quarne::date_banner_texts
