// English, the language the texts are written in, and the placeholders every language fills alike.
#include "engine/text_catalogue.h"

namespace tolmar {

namespace {

class TEnglishTexts final : public ITextCatalogue {
 public:
  std::string Text(std::string_view msgid) const override { return std::string(msgid); }
  std::string Plural(std::string_view one, std::string_view many, std::uint64_t count) const override {
    return std::string(count == 1 ? one : many);
  }
};

}  // namespace

const ITextCatalogue& EnglishTexts() {
  static const TEnglishTexts texts;
  return texts;
}

std::string FillPlaceholders(std::string_view text, std::initializer_list<TPlaceholder> values) {
  return FillPlaceholders(text, std::span<const TPlaceholder>(values.begin(), values.size()));
}

std::string FillPlaceholders(std::string_view text, std::span<const TPlaceholder> values) {
  std::string filled;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) break;
    filled += text.substr(at, open - at);
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const TPlaceholder* value = nullptr;
    for (const TPlaceholder& candidate : values) {
      if (candidate.first == name) value = &candidate;
    }
    if (value == nullptr) {
      // Not a placeholder of ours: the brace stays, and the search goes on after it.
      filled += '{';
      at = open + 1;
      continue;
    }
    filled += value->second;
    at = close + 1;
  }
  if (at < text.size()) filled += text.substr(at);
  return filled;
}

}  // namespace tolmar
