#pragma once
// The texts of the port screen and of the interface error screen, French and
// English side by side, each with where it stands in either language.

#include "station/bilingual_text.h"

namespace quarne {

struct TextPosition {
  int x, y;
};

// A text whose place on the screen may differ between the two languages.
struct PlacedText {
  TextPosition french_at;
  TextPosition english_at;
  Bilingual text;
};

constexpr Bilingual SelectPortStatus{"Sélection du Port COM ?", "Select COM port ?"};

// The greeting of a first use, in red above the prompt.
constexpr PlacedText FirstUseGreeting[] = {
    {{90, 150}, {90, 150},
     {"              BIENVENUE dans QUARNE V 5.1 DOS !", "                Welcome in QUARNE V 5.1 DOS !"}},
    {{90, 170}, {90, 170},
     {"               Pour cette première utilisation", "                  For the first use please,"}},
    {{38, 190}, {38, 190},
     {"Sélectionnez le 'port com' où vous avez connecté l'interface spéciale ",
      "   Select the COM port where you connected the interface of QUARNE"}},
    {{300, 200}, {90, 210}, {"QUARNE ", "                  or press 'QUIT' button"}},
};

// The prompt, in red, on every visit of the port screen.
constexpr PlacedText PortPrompt[] = {
    {{38, 190}, {38, 190},
     {"Sélectionnez le 'port com' où vous avez connecté l'interface spéciale ",
      "   Select the COM port where you connected the interface of QUARNE"}},
    {{38, 200}, {90, 210}, {"QUARNE ", "                  or press 'QUIT' button"}},
};

constexpr Bilingual InterfaceErrorStatus{"ERREUR !", "ERROR !"};

// The likely causes, in red; the support line goes between the causes and the key prompt.
constexpr PlacedText InterfaceErrorCauses[] = {
    {{90, 110}, {90, 110},
     {"              ERREUR !  dans QUARNE V 5.1 DOS !", "                ERROR !  in QUARNE V 5.1 DOS !"}},
    {{38, 130}, {38, 130},
     {"Soit il n'y à pas d'interface sur le port com choisi ?", "NO INTERFACE on your COM port ?"}},
    {{38, 150}, {38, 150}, {"Soit le signal BF est trop faible ?", "NF signal is too low ?"}},
    {{38, 170}, {38, 170},
     {"Soit votre machine est trop rapide (+ de 300 Mhz) ?",
      "Your COMPUTER is too fast (Up to 300 Mhz) ?"}},
};
constexpr TextPosition SupportLineAt{38, 190};
constexpr std::string_view SupportLinePrefix = "Support ";
constexpr PlacedText InterfaceErrorKeyPrompt{
    {38, 230}, {90, 230}, {"           pressez la Touche 'ENTER'", "                  press 'ENTER' Key"}};

}  // namespace quarne
