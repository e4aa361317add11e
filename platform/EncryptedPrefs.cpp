/*
 * Keeps integers in engine::Prefs under hashed names, with their values encrypted by AES-256 in
 * CBC mode. SetInt turns the number into decimal text, encrypts it and stores it as Base64; Read
 * reverses this and serves both GetInt and HasKey. The calls share one state with the cipher
 * choice, key and salt, so SetCipher and SetSecret must both have run before a value can be read
 * or written.
 */
#include "platform/EncryptedPrefs.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <optional>
#include <set>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {

constexpr int kIvSize = 16;

struct CryptoState {
    EncryptedPrefs::Cipher cipher = EncryptedPrefs::Cipher::NONE;
    unsigned char key[32] = {};
    bool hasSecret = false;
    std::string salt;
    std::set<std::string> reported;  // one log line per unreadable key
};

// Created on first use, so it is ready even for a call made while other globals are still being
// initialised.
CryptoState& S() {
    static CryptoState state;
    return state;
}

// The buffer starts at the largest digest size and shrinks to the 32 bytes SHA-256 yields, which
// is exactly the size of CryptoState::key.
std::vector<unsigned char> Sha256(const std::string& text) {
    std::vector<unsigned char> digest(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr);
    digest.resize(size);
    return digest;
}

std::string Base64(const std::vector<unsigned char>& bytes) {
    // Four characters per started group of three bytes: 32 bytes give 44. EVP_EncodeBlock also
    // writes a closing zero, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                            static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::vector<unsigned char>> Unbase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::vector<unsigned char> out(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // The padding must be cut off, or the length check in Decrypt fails: 44 characters ending in
    // one "=" decode to 33 bytes, of which 32 are real.
    size_t padding = text.ends_with("==")  ? 2
                     : text.ends_with("=") ? 1
                                           : 0;  // DecodeBlock counts padding as zeros
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

bool Ready() {
    auto& s = S();
    return s.cipher == EncryptedPrefs::Cipher::RIJNDAEL && s.hasSecret;
}

// The result is the IV followed by the ciphertext, so Decrypt can find the IV in the first 16
// bytes. For "42" that is 16 + 16 = 32 bytes before Base64. A fresh random IV makes the same value
// store as different text on each write.
std::optional<std::string> Encrypt(const std::string& plain) {
    std::vector<unsigned char> out(kIvSize + plain.size() + EVP_MAX_BLOCK_LENGTH);
    if (RAND_bytes(out.data(), kIvSize) != 1) return std::nullopt;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, tail = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, S().key, out.data()) == 1 &&
              EVP_EncryptUpdate(ctx, out.data() + kIvSize, &len,
                                reinterpret_cast<const unsigned char*>(plain.data()),
                                static_cast<int>(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx, out.data() + kIvSize + len, &tail) == 1;
    // Freed before ok is tested, so both outcomes release it; a null context is accepted.
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return std::nullopt;
    out.resize(static_cast<size_t>(kIvSize + len + tail));
    return Base64(out);
}

std::optional<std::string> Decrypt(const std::string& stored) {
    auto bytes = Unbase64(stored);
    // CBC padding adds at least one byte, so even an empty text fills one block; less than IV plus
    // one block, or a partial block, cannot come from Encrypt.
    if (!bytes || bytes->size() <= static_cast<size_t>(kIvSize) || (bytes->size() - kIvSize) % 16 != 0)
        return std::nullopt;
    std::vector<unsigned char> plain(bytes->size());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, tail = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, S().key, bytes->data()) == 1 &&
              EVP_DecryptUpdate(ctx, plain.data(), &len, bytes->data() + kIvSize,
                                static_cast<int>(bytes->size() - kIvSize)) == 1 &&
              EVP_DecryptFinal_ex(ctx, plain.data() + len, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return std::nullopt;
    return std::string(plain.begin(), plain.begin() + len + tail);
}

// The stored value of `key`, decrypted and parsed; absent when missing or unreadable.
std::optional<int32_t> Read(const std::string& key) {
    if (!Ready()) return std::nullopt;
    std::string hashed = EncryptedPrefs::HashedKey(key);
    if (!engine::Prefs::HasKey(hashed)) return std::nullopt;
    auto plain = Decrypt(engine::Prefs::GetString(hashed));
    int32_t value = 0;
    if (plain && !plain->empty()) {
        const char* end = plain->data() + plain->size();
        auto [ptr, ec] = std::from_chars(plain->data(), end, value);
        // The whole text must be one int32_t: "12x" stops at the x and is refused, as is a number
        // out of range. This also catches a wrong key whose output happens to end in valid
        // padding.
        if (ec == std::errc() && ptr == end) return value;
    }
    if (S().reported.insert(key).second)
        engine::Log::Warning("PREFS: [" + key +
                             "] encrypted value could not be decrypted, reading it as absent");
    return std::nullopt;
}

}  // namespace

void EncryptedPrefs::SetCipher(Cipher cipher) {
    S().cipher = cipher;
}
EncryptedPrefs::Cipher EncryptedPrefs::GetCipher() {
    return S().cipher;
}

void EncryptedPrefs::SetSecret(const std::string& passphrase, const std::string& salt) {
    auto& s = S();
    // An empty passphrase still gets hashed into the key, but hasSecret keeps Ready() false, so
    // that key is not used.
    s.hasSecret = !passphrase.empty();
    auto digest = Sha256(passphrase);
    std::copy(digest.begin(), digest.end(), s.key);
    s.salt = salt;
    // Under a new secret a key may fail for a new reason, so each may be logged again.
    s.reported.clear();
    if (!s.hasSecret) engine::Log::Warning("PREFS: no encryption key set, encrypted values are unavailable");
}

// Two hex digits per digest byte, 64 characters in all; byte 0xAF becomes "af". The salt is part
// of the hash, so after a salt change values stored earlier are no longer found.
std::string EncryptedPrefs::HashedKey(const std::string& key) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : Sha256(key + S().salt)) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// Decrypts the value rather than just looking for the entry, so an unreadable one counts as absent
// and may log a warning.
bool EncryptedPrefs::HasKey(const std::string& key) {
    return Read(key).has_value();
}

int32_t EncryptedPrefs::GetInt(const std::string& key, int32_t defaultValue) {
    return Read(key).value_or(defaultValue);
}

void EncryptedPrefs::SetInt(const std::string& key, int32_t value) {
    if (!Ready()) {
        engine::Log::Warning("PREFS: [" + key + "] encrypted layer is not set up, value not stored");
        return;
    }
    auto cipherText = Encrypt(std::to_string(value));
    if (!cipherText) {
        engine::Log::Error("PREFS: [" + key + "] encryption failed, value not stored");
        return;
    }
    engine::Prefs::SetString(HashedKey(key), *cipherText);
    // The key now holds a fresh value, so a later failure to read it is worth a new log line.
    S().reported.erase(key);
}

// Needs no cipher or passphrase, but the salt must match the one used when the value was stored.
void EncryptedPrefs::DeleteKey(const std::string& key) {
    engine::Prefs::DeleteKey(HashedKey(key));
}
