// The URL tokenizer (kind 7): one http, https or ftp URL, handed out as its
// components (host labels and path segments one by one), then as suffixes of
// the URL: from the scheme, from the host and from the first significant host
// label.
#ifndef FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_URL_H_
#define FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_URL_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "flisk/jni/core/tokenizer-impl/tokenizer_impl.h"

namespace flisk {

class TokenizerImplUrl : public TokenizerImpl {
 public:
  enum Property {
    kBareHost = 0,  // the URL is a scheme and a host and nothing else
  };

  TokenizerImplUrl(const char* text, size_t length);

  bool Next(Token* token) override;
  void Rewind(const Token& token, size_t n) override;
  bool AdvanceToTokenStart() override;
  bool AdvanceToTokenEnd() override;
  bool HasProperty(int property) const override;
  void ResetState() override;

  // Whether the text is a URL of a supported scheme with a host.
  bool valid() const { return valid_; }

 private:
  enum State { SPLIT_TOKENS = 0, SUFFIX = 1 };

  // A non-empty component, typed by url::Parsed::ComponentType.
  struct Component {
    const char* begin;
    const char* end;
    int type;
  };

  bool in_host() const;
  bool in_path() const;
  // The separator of the current component: "." in a host, "/" in a path.
  char Separator() const;
  // The first byte at or after p that is not the separator, within the
  // current component.
  const char* SkipSeparators(const char* p) const;

  bool NextTokenStart(bool first);
  bool NextComponentToken(Token* token);
  bool NextSuffixToken(Token* token);
  uint32_t HostLabelType(const char* begin, const char* end) const;
  // The first host label that is not a minor one, or null.
  const char* FindSignificantHostLabel() const;

  bool valid_ = false;
  bool bare_host_ = false;
  State state_ = SPLIT_TOKENS;
  int current_component_idx_ = -1;
  std::vector<Component> components_;
  int host_idx_ = -1;  // in components_
  const char* scheme_start_ = nullptr;
  const char* host_start_ = nullptr;
  const char* significant_host_label_ = nullptr;
  const char* url_end_ = nullptr;
};

}  // namespace flisk

#endif  // FLISK_JNI_CORE_TOKENIZER_IMPL_TOKENIZER_IMPL_URL_H_
