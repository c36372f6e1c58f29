// What each of the five programs shows: its window layout, caption and heading, keyed to the edition table.
#pragma once

#include <span>
#include <string_view>

#include "documents/editions.h"

namespace tolmar {

enum class TWindowLayoutKind { Purchase, Document };

// What one program shows and hands the run. The profile and whether the window has the two
// rows of rate identifier fields come from the edition table, by program name.
struct TWindowEdition {
  std::string_view ProgramName = {};
  TWindowLayoutKind Layout = TWindowLayoutKind::Document;
  std::string_view StoredCaption = {};  // the caption the window is made with
  std::string_view CaptionSuffix = {};  // appended by FormCreate; empty where there is no such step
  std::string_view Heading = {};        // lbl_3 of the document layout
  // A copy of the row refers to its own profile only, so a program that keeps a copy links no other.
  const TRecordProfile* Profile = FindEdition(ProgramName) ? FindEdition(ProgramName)->Profile : nullptr;
  bool HasRules = Profile != nullptr && RemapsItemRateIds(*Profile);
};

inline constexpr TWindowEdition kWindowEditions[] = {
    {.ProgramName = "purchase-convert",
     .Layout = TWindowLayoutKind::Purchase,
     .StoredCaption = "Konwersja zakupów"},
    {.ProgramName = "purchase-convert-export",
     .Layout = TWindowLayoutKind::Purchase,
     .StoredCaption = "Konwersja zakupów",
     .CaptionSuffix = " Wersja Exportowa"},  // a blank, then the edition's name
    {.ProgramName = "transfer-convert",
     .Layout = TWindowLayoutKind::Document,
     .StoredCaption = "Konwerter dokumentów międzymagazynowych",
     .Heading = "Zamiania stawki VAT w dokumentach międzymagazynowych"},
    {.ProgramName = "sales-convert",
     .Layout = TWindowLayoutKind::Document,
     .StoredCaption = "Form1",
     .Heading = "Zamiania stawki VAT w dokumentach sprzedaży"},
    // Both parts end in a blank: one between them and one at the end of the caption.
    {.ProgramName = "sales-convert-export",
     .Layout = TWindowLayoutKind::Document,
     .StoredCaption = "Konwerter sprzedaży ",
     .CaptionSuffix = "Wersja EXPORTOWA ",
     .Heading = "Zamiania stawki VAT w dokumentach sprzedaży"},
};

constexpr std::span<const TWindowEdition> WindowEditions() { return kWindowEditions; }

constexpr const TWindowEdition* FindWindowEdition(std::string_view programName) {
  for (const TWindowEdition& edition : kWindowEditions)
    if (edition.ProgramName == programName) return &edition;
  return nullptr;
}

// The row of a program, by value, for its entry point: a name that is no edition stops the build.
consteval TWindowEdition WindowEdition(std::string_view programName) {
  const TWindowEdition* edition = FindWindowEdition(programName);
  if (edition == nullptr) throw "no edition has this program name";
  return *edition;
}

constexpr bool IsConsistentEdition(const TWindowEdition& e) {
  if (e.Profile == nullptr || e.StoredCaption.empty()) return false;
  // Four editions remap; their document layouts always carry the rows and a heading.
  if (e.Layout == TWindowLayoutKind::Document) return e.HasRules && !e.Heading.empty();
  return e.Heading.empty();
}

// Every edition has its window, in the same order, and every window names an edition.
constexpr bool WindowsMatchEditions() {
  if (std::size(kWindowEditions) != std::size(kEditions)) return false;
  for (std::size_t i = 0; i < std::size(kEditions); ++i) {
    if (kWindowEditions[i].ProgramName != kEditions[i].ProgramName) return false;
    if (!IsConsistentEdition(kWindowEditions[i])) return false;
  }
  return true;
}
static_assert(WindowsMatchEditions(),
              "every edition has one window row with a caption, and document layouts have the rules and a heading");

}  // namespace tolmar
