#pragma once
// Encrypted integers kept inside the preference store: each value lives under the hex SHA-256 of
// (key + salt) as base64 of a random IV followed by the AES-256-CBC cipher text of its decimal
// text. Older installs carry a few progress values here; the counter reads them once at start.
#include <cstdint>
#include <string>

class EncryptedPrefs {
public:
    // NONE leaves the layer shut (reads answer absent, writes are refused); the start-up
    // sequence selects RIJNDAEL.
    enum class Cipher : int32_t { NONE = 0, RIJNDAEL = 1 };

    static void SetCipher(Cipher cipher);
    static Cipher GetCipher();
    // The passphrase (the AES key is its SHA-256) and the salt of the hashed keys: both settings.
    static void SetSecret(const std::string& passphrase, const std::string& salt);

    // True when the key is stored and its value decrypts.
    static bool HasKey(const std::string& key);
    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    static void SetInt(const std::string& key, int32_t value);
    static void DeleteKey(const std::string& key);

    // The preference-store key that holds `key` (hex SHA-256 of key + salt).
    static std::string HashedKey(const std::string& key);
};
