#include "report/analysis/file_digest.hpp"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "report/format.hpp"
#include "report/analysis/result_summary.hpp"

namespace enfit::report {

std::string FileSha256(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw ReportError("cannot open " + path + " to take its digest: " + std::strerror(errno));
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                        &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    throw ReportError("cannot take the SHA-256 digest of " + path);
  }
  char buffer[1 << 16];
  while (in) {
    in.read(buffer, sizeof buffer);
    if (in.gcount() > 0)
      EVP_DigestUpdate(context.get(), buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw ReportError("cannot read " + path + " to take its digest");
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
    throw ReportError("cannot take the SHA-256 digest of " + path);
  }
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) hex += Format("%02x", digest[i]);
  return hex;
}

}  // namespace enfit::report
