/*
 * Computes SHA-256 digests of files and of text in memory through OpenSSL's incremental interface.
 * Both functions feed a Sha256 object and then ask it for the hex form.
 */
#include "report/analysis/file_digest.hpp"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "report/analysis/result_summary.hpp"
#include "report/format.hpp"

namespace enfit::report {

namespace {

// Feeds bytes to an incremental SHA-256 and gives its digest as hex.
class Sha256 {
 public:
  explicit Sha256(const std::string& what)
      : what_(what), context_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
    if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1) {
      throw ReportError("cannot take the SHA-256 digest of " + what_);
    }
  }
  void Add(const char* bytes, std::size_t count) { EVP_DigestUpdate(context_.get(), bytes, count); }
  // Finalising ends the context, so call this once, after the last Add.
  std::string Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_.get(), digest, &length) != 1) {
      throw ReportError("cannot take the SHA-256 digest of " + what_);
    }
    std::string hex;
    // The padding keeps leading zeros: byte 10 becomes "0a", so 32 bytes always give 64 digits.
    for (unsigned int i = 0; i < length; ++i) hex += Format("%02x", digest[i]);
    return hex;
  }

 private:
  std::string what_;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context_;
};

}  // namespace

std::string FileSha256(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw ReportError("cannot open " + path + " to take its digest: " + std::strerror(errno));
  Sha256 sha(path);
  char buffer[1 << 16];
  while (in) {
    in.read(buffer, sizeof buffer);
    // The last read usually comes up short and fails the stream, yet its bytes still count: 100000
    // bytes arrive as 65536 and then 34464.
    if (in.gcount() > 0) sha.Add(buffer, static_cast<std::size_t>(in.gcount()));
  }
  // Reaching the end also stops the loop; only bad() tells a real read error from it.
  if (in.bad()) throw ReportError("cannot read " + path + " to take its digest");
  return sha.Hex();
}

std::string TextSha256(const std::string& bytes) {
  Sha256 sha("the text read");
  sha.Add(bytes.data(), bytes.size());
  return sha.Hex();
}

}  // namespace enfit::report
