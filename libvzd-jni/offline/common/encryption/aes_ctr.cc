/*
 * Encrypts and decrypts with AES-128 in counter mode, starting at any byte offset. Both directions
 * go through CtrCipherState::Transform, which continues the keystream when the offset follows the
 * last call and otherwise has Position set up the context again. The decryptor takes its offset
 * from the caller. The encryptor keeps its own position, which only Encrypt and Advance move, and
 * only forward. Failures are returned as a Status with a distinct number for most causes.
 */
#include "offline/common/encryption/aes_ctr.h"

#include <cstring>

#include "base/logging.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

constexpr int kPieceBytes = 1024;
// CipherUpdate takes its length as an int, so one call can cover at most 2^31 - 1 bytes.
constexpr int64_t kSingleUpdateLimit = int64_t{1} << 31;

}  // namespace

CtrCipherState::~CtrCipherState() {
  // The context is null when Create gives up before or at its allocation.
  if (context_ != nullptr) velcrypt::CipherContextFree(context_);
  memset(key_, 0, sizeof(key_));
}

StatusOr<std::unique_ptr<CtrCipherState>> CtrCipherState::Create(const std::string& key,
                                                                  const std::string& nonce) {
  if (key.size() != kAesKeyBytes) return Status(kUnknown, 300);
  if (nonce.size() != kCtrNonceBytes) return Status(kUnknown, 301);
  std::unique_ptr<CtrCipherState> state(new CtrCipherState());
  DeriveCipherKey(key, state->key_);
  state->spec_ = velcrypt::Aes128Ctr();
  memcpy(state->counter_, nonce.data(), kCtrNonceBytes);
  state->context_ = velcrypt::CipherContextNew();
  if (state->context_ == nullptr) return Status(kUnknown, 302);
  // Gives the context its key and first counter block. Transform at offset 0 relies on this,
  // because it sees position_ already at 0 and does not call Position.
  VZD_RETURN_IF_ERROR(state->Position(0));
  return state;
}

// Splits the offset into a 16-byte block and a remainder: offset 100 is block 6 with 4 bytes to
// discard. The block number goes big-endian into the last four counter bytes, and the rest keeps
// the nonce.
Status CtrCipherState::Position(int64_t offset) {
  const uint32_t block = static_cast<uint32_t>(offset / 16);
  counter_[12] = static_cast<uint8_t>(block >> 24);
  counter_[13] = static_cast<uint8_t>(block >> 16);
  counter_[14] = static_cast<uint8_t>(block >> 8);
  counter_[15] = static_cast<uint8_t>(block);
  if (velcrypt::CipherEncryptInit(context_, spec_, key_, counter_) != 1) {
    return Status(kUnknown, 311);
  }
  const int discard = static_cast<int>(offset % 16);
  if (discard > 0) {
    // The context can only start at a block boundary, so encrypting throwaway bytes uses up the
    // keystream before the offset.
    uint8_t scratch[16] = {};
    int produced = 0;
    if (velcrypt::CipherUpdate(context_, scratch, &produced, scratch, discard) != 1) {
      return Status(kUnknown, 309);
    }
    if (produced != discard) return Status(kUnknown, 310);
  }
  position_ = offset;
  return Status();
}

Status CtrCipherState::Transform(int64_t offset, int64_t length, const uint8_t* in,
                                 uint8_t* out) {
  if (offset < 0) return Status(kUnknown, 305);
  if (length < 0) return Status(kUnknown, 306);
  // Testing the offset first keeps the subtraction from going negative, and offset + length is
  // never formed before it is known to be in range.
  if (offset > kCtrMaxEnd || length > kCtrMaxEnd - offset) return Status(kUnknown, 307);
  // An empty transform succeeds before `out` is looked at and leaves the context where it is, even
  // for another offset.
  if (length == 0) return Status();
  if (out == nullptr) return Status(kUnknown, 308);
  if (offset != position_) VZD_RETURN_IF_ERROR(Position(offset));
  // The direct call needs a length that fits an int and separate buffers. In-place or larger
  // transforms go through `piece`, 1024 bytes at a time.
  if (length < kSingleUpdateLimit && in != out) {
    int produced = 0;
    if (velcrypt::CipherUpdate(context_, out, &produced, in, static_cast<int>(length)) != 1) {
      return Status(kUnknown, 309);
    }
    if (produced != length) return Status(kUnknown, 310);
  } else {
    uint8_t piece[kPieceBytes];
    for (int64_t done = 0; done < length;) {
      const int n = static_cast<int>(std::min<int64_t>(kPieceBytes, length - done));
      int produced = 0;
      if (velcrypt::CipherUpdate(context_, piece, &produced, in + done, n) != 1) {
        return Status(kUnknown, 309);
      }
      if (produced != n) return Status(kUnknown, 310);
      memcpy(out + done, piece, n);
      done += n;
    }
  }
  position_ = offset + length;
  return Status();
}

Status AesCtrDecryptor::Decrypt(int64_t offset, int64_t plaintext_length,
                                int64_t ciphertext_length, const uint8_t* in, uint8_t* out) {
  // Only plaintext_length bytes are transformed, and further ciphertext is ignored. Counter mode
  // XORs with the same keystream both ways, so Transform serves here unchanged.
  if (plaintext_length > ciphertext_length) return Status(kUnknown, 313);
  return state_->Transform(offset, plaintext_length, in, out);
}

StatusOr<int32_t> AesCtrEncryptor::Encrypt(int64_t length, const uint8_t* in, int64_t capacity,
                                           uint8_t* out) {
  if (length > capacity) return Status(kUnknown, 313);
  // The nonce is fixed, so keystream must never be used twice: the position
  // only moves forward, and the cipher state must not have passed it.
  CHECK_LE(state_->position(), position_) << "CTR keystream reused";
  // Moves the cipher state by `length`, and the next line moves position_ to match. A negative
  // length is refused inside Transform.
  VZD_RETURN_IF_ERROR(state_->Transform(position_, length, in, out));
  position_ += length;
  return static_cast<int32_t>(length);
}

// Leaves out a stretch of keystream: after 20 encrypted bytes, Advance(12) puts both positions at
// 32, the start of block 2.
Status AesCtrEncryptor::Advance(int64_t count) {
  if (count < 0) return Status(kUnknown, 314);
  if (count > kCtrMaxEnd - position_) return Status(kUnknown, 307);
  VZD_RETURN_IF_ERROR(state_->Position(position_ + count));
  position_ += count;
  return Status();
}

StatusOr<std::unique_ptr<Decryptor>> MakeAesCtrDecryptor(const std::string& key,
                                                         const std::string& nonce) {
  VZD_ASSIGN_OR_RETURN(std::unique_ptr<CtrCipherState> state, CtrCipherState::Create(key, nonce));
  return std::unique_ptr<Decryptor>(new AesCtrDecryptor(std::move(state)));
}

StatusOr<std::unique_ptr<AdvanceableEncryptor>> MakeAesCtrEncryptor(const std::string& key,
                                                                    const std::string& nonce) {
  // The key and nonce are validated as a key record before any cipher state exists. The record is
  // kept for KeyInfo.
  VZD_ASSIGN_OR_RETURN(KeyRecord record, ValidateKeyRecord(key, nonce, kKeyRecordAesCtr, 0));
  VZD_ASSIGN_OR_RETURN(std::unique_ptr<CtrCipherState> state, CtrCipherState::Create(key, nonce));
  return std::unique_ptr<AdvanceableEncryptor>(
      new AesCtrEncryptor(std::move(record), std::move(state)));
}

}  // namespace common
}  // namespace carmo_vzd_offline
