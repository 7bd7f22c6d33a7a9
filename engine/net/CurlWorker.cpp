/*
 * Runs HTTP transfers one at a time on a private thread through libcurl's multi interface.
 * enqueue() hands a transfer to the queue, run() takes it out and calls perform(), and the result
 * goes to the completion callback on the worker thread. The curl callbacks collect headers and
 * body into the result and stop the transfer once the two together pass the size limit. The mutex
 * guards the queue and quit_, while the curl handles are used by the worker until the destructor
 * has joined it.
 */
#include "engine/net/CurlWorker.h"

#include <curl/curl.h>

#include <memory>

namespace engine {
namespace {

struct HeaderList {
  // curl does not copy this list when it is set as an option, so the owner must outlive the
  // transfer.
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  void add(const std::string& line) {
    // On failure the append returns null and leaves the old list intact; keeping the old pointer
    // loses one line instead of leaking the whole list.
    if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
  }
};

// Where an answer goes, decoded, up to its limit: a callback that takes
// less than it is given makes curl stop the transfer.
struct Answer {
  HttpTransferResult* result;
  std::size_t limit;
  std::size_t headerBytes = 0;
  bool overLimit = false;

  bool fits(std::size_t more) {
    // The flag sticks, so perform() can later tell this stop from other write errors. With a limit
    // of 100, 60 body bytes and 30 header bytes, 10 more still fit (100 > 100 is false) but 11 do
    // not.
    overLimit = overLimit || result->body.size() + headerBytes + more > limit;
    return !overLimit;
  }
};

size_t collectBody(char* data, size_t size, size_t count, void* sink) {
  auto& answer = *static_cast<Answer*>(sink);
  if (!answer.fits(size * count)) return 0;
  answer.result->body.insert(answer.result->body.end(), data, data + size * count);
  return size * count;
}

// Keeps only the headers of the last answer when redirects were followed.
size_t collectHeader(char* data, size_t size, size_t count, void* sink) {
  auto& answer = *static_cast<Answer*>(sink);
  if (!answer.fits(size * count)) return 0;
  answer.headerBytes += size * count;
  auto& out = answer.result->headers;
  std::string line(data, size * count);
  // A status line opens each answer, so whatever an earlier answer left in the list is dropped
  // here.
  if (line.rfind("HTTP/", 0) == 0) out.clear();
  out.push_back(std::move(line));
  return size * count;
}

// Null means that the options already set imply the right method, as they do for GET and POST.
const char* methodName(HttpRequest::Type type) {
  switch (type) {
    case HttpRequest::Type::Put:
      return "PUT";
    case HttpRequest::Type::Delete:
      return "DELETE";
    default:
      return nullptr;
  }
}

}  // namespace

CurlWorker::CurlWorker(Completion completion) : completion_(std::move(completion)) {
  multi_ = curl_multi_init();
  easy_ = curl_easy_init();
  // Started last, because run() may use both handles at once. A handle that could not be made
  // stays null and perform() reports it for each transfer.
  thread_ = std::thread([this] { run(); });
}

CurlWorker::~CurlWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Changed under the mutex so that the worker cannot miss it between testing its wait condition
    // and going to sleep.
    quit_ = true;
    queue_.clear();
  }
  aborted_.store(true);
  wake_.notify_all();
  // Ends a poll in progress, or the next one if none is running yet. aborted_ is already set by
  // then, so the woken loop sees it.
  if (multi_ != nullptr) curl_multi_wakeup(multi_);
  // The handles may be freed only after the join, since the worker could still be inside curl. The
  // destructor must therefore not run on the worker thread.
  thread_.join();
  if (easy_ != nullptr) curl_easy_cleanup(easy_);
  if (multi_ != nullptr) curl_multi_cleanup(multi_);
}

void CurlWorker::enqueue(HttpTransfer transfer) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(transfer));
  }
  wake_.notify_one();
}

void CurlWorker::run() {
  for (;;) {
    HttpTransfer transfer;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
      if (quit_) return;
      transfer = std::move(queue_.front());
      queue_.pop_front();
    }
    // Performed without the lock, so enqueue() does not wait for a transfer to end.
    HttpTransferResult result = perform(transfer);
    if (aborted_.load()) return;
    completion_(std::move(result));
  }
}

HttpTransferResult CurlWorker::perform(const HttpTransfer& transfer) {
  HttpTransferResult result;
  result.id = transfer.id;
  if (multi_ == nullptr || easy_ == nullptr) {
    result.errorText = "cannot start libcurl";
    return result;
  }
  if (transfer.type == HttpRequest::Type::Unknown) {
    result.errorText = "unsupported request type";
    return result;
  }

  // The reset also drops the previous call's options, some of which point at locals that are gone.
  CURL* easy = easy_;
  curl_easy_reset(easy);  // keeps the live connections and the DNS cache
  // Zeroed so that an empty buffer later shows that curl wrote no message of its own.
  char error[CURL_ERROR_SIZE] = {};
  HeaderList headers;
  // A large POST would otherwise wait for "100 Continue" before sending its body.
  headers.add("Expect:");
  for (const auto& line : transfer.headers) headers.add(line);

  curl_easy_setopt(easy, CURLOPT_URL, transfer.url.c_str());
  // Keeps curl from using signals for timeouts, which do not work reliably off the main thread.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, transfer.connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, transfer.totalTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);
  // Holds a pointer to result, so result must stay where it is until the handle is removed.
  Answer answer{&result, transfer.maxAnswerBytes};
  // A declared length over the limit stops the transfer before it starts.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxAnswerBytes));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collectBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &collectHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &answer);

  // POST and PUT declare a body even when it is empty; DELETE does so only when it has bytes.
  const bool sendsBody = transfer.type == HttpRequest::Type::Post ||
                         transfer.type == HttpRequest::Type::Put ||
                         (transfer.type == HttpRequest::Type::Delete && !transfer.body.empty());
  if (sendsBody) {
    // With an explicit size, zero bytes inside the body do not cut it short. curl reads the body
    // from transfer without copying it.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.body.empty() ? "" : transfer.body.data());
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  // Replaces only the method word. A PUT of 5 bytes is set up as a 5-byte POST and renamed; a
  // DELETE without a body is a renamed GET.
  if (const char* method = methodName(transfer.type)) {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method);
  }

  // The multi interface lets the destructor interrupt a transfer at once
  // (curl_multi_wakeup) instead of waiting for a progress callback.
  CURLcode code = CURLE_OK;
  curl_multi_add_handle(multi_, easy);
  int running = 1;
  while (running > 0) {
    if (aborted_.load()) {
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    CURLMcode mc = curl_multi_perform(multi_, &running);
    // Sleeps until there is socket activity, a curl timeout, a wakeup or one second has passed, so
    // the loop does not spin.
    if (mc == CURLM_OK && running > 0) mc = curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    if (mc != CURLM_OK) {
      result.errorText = curl_multi_strerror(mc);
      code = CURLE_FAILED_INIT;
      break;
    }
  }
  int left = 0;
  // The transfer's own outcome arrives only in this message, and must be read before the handle is
  // removed. An aborted transfer has none, so its code stands.
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) code = message->data.result;
  }
  curl_multi_remove_handle(multi_, easy);
  // The buffer dies with this call while the handle lives on.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);

  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.responseCode);
  // A callback that refuses data shows up as a generic write error; here it becomes the size
  // error.
  if (answer.overLimit || code == CURLE_FILESIZE_EXCEEDED) {
    result.errorText = "the answer is larger than " + std::to_string(transfer.maxAnswerBytes) +
                       " bytes, the most a request takes";
    code = CURLE_FILESIZE_EXCEEDED;
  }
  if (code != CURLE_OK) {
    // A text set above wins, then curl's detailed message, then the general one for the code.
    if (result.errorText.empty()) result.errorText = error[0] != '\0' ? error : curl_easy_strerror(code);
    result.responseCode = 0;
    result.body.clear();
    return result;
  }
  result.succeeded = result.responseCode >= 200 && result.responseCode < 300;
  // A 404, for example, keeps its status, headers and body, and only counts as not succeeded.
  if (!result.succeeded) result.errorText = "HTTP status " + std::to_string(result.responseCode);
  return result;
}

}  // namespace engine
