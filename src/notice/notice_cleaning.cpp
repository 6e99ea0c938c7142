/*
 * Turns a received notice into one fit to show, or into nothing. Blank ids and titles and the
 * version window are tested first; after that a bad link or an empty label only costs the notice
 * that field.
 */
#include "notice/notice_cleaning.hpp"

#include "notice/app_version.hpp"
#include "notice/link_check.hpp"
#include "notice/unicode_text.hpp"

namespace vellox::notice {
namespace {

// clean_notice_label() can return an empty text for a label of blanks; here that becomes an absent
// label.
std::optional<std::string> present_or_absent(std::optional<std::string> label) {
  if (label && label->empty()) return std::nullopt;
  return label;
}

}  // namespace

bool notice_version_matches(const records::WireNotice& notice, std::string_view app_version) {
  VersionTriple app = parse_app_version(app_version);
  if (notice.min_version && app < parse_app_version(*notice.min_version)) return false;
  if (notice.max_version && app > parse_app_version(*notice.max_version)) return false;
  return true;
}

std::optional<std::string> clean_notice_label(const std::optional<std::string>& label) {
  if (!label) return std::nullopt;
  return truncate_chars(trim_unicode_space(*label), kLabelChars);
}

std::optional<records::Notice> clean_notice(const records::WireNotice& wire,
                                            std::string_view app_version) {
  if (trim_unicode_space(wire.id).empty() || trim_unicode_space(wire.title).empty()) {
    return std::nullopt;
  }
  if (!notice_version_matches(wire, app_version)) return std::nullopt;

  records::Notice notice;
  // The id is stored as received; trimming served only the blank test above.
  notice.id = wire.id;
  notice.severity = wire.severity;
  // Trimming comes before cutting, so leading blanks don't use up the 120 characters.
  notice.title = truncate_chars(trim_unicode_space(wire.title), kTitleChars);
  notice.body = truncate_chars(trim_unicode_space(wire.body), kBodyChars);
  if (wire.url) notice.url = allowed_external_url(*wire.url);
  notice.link_label = present_or_absent(clean_notice_label(wire.link_label));
  // Has to follow the link check, since a refused link leaves `url` empty too.
  if (!notice.url) notice.link_label.reset();
  notice.confirm_label = present_or_absent(clean_notice_label(wire.confirm_label));
  return notice;
}

}  // namespace vellox::notice
