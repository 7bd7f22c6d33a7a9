// The two pages the reader opens in its web view: the credits and a contact
// form. Made for a phone-sized view, in the reader's language where we have
// it (English otherwise). Everything that came from outside is escaped.
#pragma once

#include "server/Store.h"

#include <string>
#include <vector>

namespace ebrin::server {

// The locale code the pages use for a requested one: "en", "ja", "ko",
// "zh-CN" or "zh-TW" (a bare "zh" is simplified Chinese); English otherwise.
std::string pageLanguage(const std::string& requested);

struct ContactDraft {
    std::string email;
    std::string message;
};

// The contact form's limits, shared by the page and the check of what it sends.
inline constexpr std::size_t kContactMessageCharacters = 800;
inline constexpr std::size_t kContactEmailBytes = 254;

enum class ContactProblem { None, MessageLength, Email, Busy };

std::string creditPage(const std::string& language, const std::vector<Credit>& credits);
std::string contactPage(const std::string& language, const std::string& projectId, const ContactDraft& draft,
                        ContactProblem problem);
std::string contactThanksPage(const std::string& language, const std::string& projectId, const ContactDraft& sent);
std::string errorPage(const std::string& language, const std::string& message);

}  // namespace ebrin::server
