// What each of the five programs shows: its window layout, caption and heading, from documents/editions.def.
#pragma once

#include <algorithm>
#include <span>
#include <string_view>

#include "documents/editions.h"

namespace tolmar {

enum class TWindowLayoutKind { Purchase, Document };

// What one program shows and hands the run, from its row of documents/editions.def. Whether the
// window has the two rows of rate identifier fields follows from the profile.
struct TWindowEdition {
  std::string_view ProgramName = {};
  TWindowLayoutKind Layout = TWindowLayoutKind::Document;
  std::string_view StoredCaption = {};  // the caption the window is made with
  std::string_view CaptionSuffix = {};  // appended by FormCreate; empty where there is no such step
  std::string_view Heading = {};        // lbl_3 of the document layout
  // A copy of the row refers to its own profile only, so a program that keeps a copy links no other.
  const TRecordProfile* Profile = nullptr;
  bool HasRules = Profile != nullptr && RemapsItemRateIds(*Profile);
};

inline constexpr TWindowEdition kWindowEditions[] = {
#define TOLMAR_EDITION(program, profile, layout, storedCaption, captionSuffix, heading, ...) \
  {.ProgramName = program,                                                                   \
   .Layout = TWindowLayoutKind::layout,                                                      \
   .StoredCaption = storedCaption,                                                           \
   .CaptionSuffix = captionSuffix,                                                           \
   .Heading = heading,                                                                       \
   .Profile = &profile},
#include "documents/editions.def"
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

// What the layouts need of a row: the document layout always carries the rules' rows and a
// heading; the purchase layout has no heading and shows the rules' rows only where they exist.
constexpr bool FitsItsLayout(const TWindowEdition& e) {
  if (e.StoredCaption.empty()) return false;
  if (e.Layout == TWindowLayoutKind::Document) return e.HasRules && !e.Heading.empty();
  return e.Heading.empty();
}
static_assert(std::ranges::all_of(kWindowEditions, FitsItsLayout),
              "every edition has a caption, and document layouts have the rules and a heading");

}  // namespace tolmar
