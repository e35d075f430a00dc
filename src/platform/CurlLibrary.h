#pragma once

#include <curl/curl.h>

namespace platform {

// libcurl's easy interface, loaded by initialiseCurl() (platform/Http.h) at the first
// transfer: the program does not link libcurl, whose TLS, Kerberos and LDAP libraries would
// otherwise be loaded by every start. Valid once initialiseCurl() has returned empty.
struct CurlEasy {
  decltype(&::curl_easy_init) init = nullptr;
  decltype(&::curl_easy_setopt) setopt = nullptr;
  decltype(&::curl_easy_perform) perform = nullptr;
  decltype(&::curl_easy_cleanup) cleanup = nullptr;
  decltype(&::curl_easy_strerror) strerror = nullptr;
};

const CurlEasy& curlEasy();

}  // namespace platform
