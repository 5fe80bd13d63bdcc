/*
 * Matches a lower-cased copy of the tag against one shared pattern, then replaces some languages
 * by their catalog names and writes the outputs last.
 */
#include "offline/search/request/language_tag.h"

#include "base/run_once.h"
#include "ovra/strings/path.h"
#include "pattr/pattr.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

base::OnceWord tag_pattern_once;
const pattr::PATTR* tag_pattern = nullptr;

void CompileTagPattern() {
  // Compiled once on first use and never deleted, so later calls can share it.
  tag_pattern = new pattr::PATTR("([a-z][a-z][a-z]?)([-_]([a-z][a-z])([-_].*)?)?");
}

}  // namespace

bool ParseLanguageTag(const std::string& tag, std::string* language, std::string* region) {
  if (language != nullptr) language->clear();
  if (region != nullptr) region->clear();
  if (tag.empty()) return false;
  base::RunOnce(&tag_pattern_once, &CompileTagPattern);
  std::string lower = tag;
  AsciiToLowerInPlace(&lower);
  std::string lang;
  std::string reg;
  const pattr::CaptureTarget lang_target(&lang);
  // The second group is the separator, region and rest together; an empty target skips it.
  const pattr::CaptureTarget skipped;
  const pattr::CaptureTarget region_target(&reg);
  const pattr::CaptureTarget* const targets[] = {&lang_target, &skipped, &region_target};
  if (!pattr::PATTR::MatchWhole(lower, *tag_pattern, targets, 3)) return false;
  if (lang == "nb") {
    lang = "no";
  } else if (lang == "zh") {
    // Regions are compared in lower case, so upper-casing must wait until after these branches:
    // "zh_cn" gives "zh-CN" and "CN".
    lang = (reg == "cn" || reg == "sg") ? "zh-CN" : "zh-TW";
  } else if (lang == "pt") {
    if (reg == "br") lang = "pt-BR";
    if (reg == "pt") lang = "pt-PT";
  }
  AsciiToUpperInPlace(&reg);
  if (language != nullptr) *language = lang;
  if (region != nullptr) *region = reg;
  return true;
}

}  // namespace search
}  // namespace carmo_vzd_offline
