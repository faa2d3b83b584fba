/*
 * Fetches one URL into a temporary file and moves it onto the target on success. start prepares
 * the curl handles and a timer, each tick lets poll push the transfer on, curl hands the body to
 * write, and finish closes the file and emits the signal. The byte count and flags are not reset
 * by start, so one object serves one download. http_downloadToFile wraps this in a local event
 * loop for callers that need to wait.
 */
#include "httpdownload.h"

#include "filetext.h"

#include <QEventLoop>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void ensureCurl() {
    // A static initialiser runs once per process, so later downloads skip the global set-up.
    static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)done;
}

} // namespace

CHttpDownload::CHttpDownload(QObject* parent) : QObject(parent) {}

CHttpDownload::~CHttpDownload() {
    // libcurl wants the easy handle taken out of the multi handle before either is cleaned up.
    if (m_easy) {
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), static_cast<CURL*>(m_easy));
        curl_easy_cleanup(static_cast<CURL*>(m_easy));
    }
    if (m_multi)
        curl_multi_cleanup(static_cast<CURLM*>(m_multi));
    // finish sets m_fd to -1, so an open file here means the download was abandoned and its
    // partial file has to go.
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_tempPath.c_str());
    }
}

// Called by curl during curl_multi_perform. Returning anything but size * count makes curl abort
// the transfer with a write error.
size_t CHttpDownload::write(char* data, size_t size, size_t count, void* self) {
    auto* d = static_cast<CHttpDownload*>(self);
    const size_t total = size * count;
    d->m_bytes += static_cast<long>(total);
    // Counts the bytes as received, across all calls. This also stops an answer that never
    // announced its length; m_tooLarge tells poll the reason.
    if (d->m_bytes > kMaxBytes) {
        d->m_tooLarge = true;
        return 0; // ends the transfer
    }
    // The answer is kept line by line, each line ended by "\n".
    std::string text;
    text.reserve(total);
    for (size_t i = 0; i < total; ++i) {
        const char c = data[i];
        // "a\r\nb" is stored as "a\nb", and a lone '\r' also becomes '\n'. The flag is a member
        // because a "\r\n" pair can be split between two calls.
        if (c == '\r') {
            text += '\n';
            d->m_lastWasCR = true;
            continue;
        }
        if (!(c == '\n' && d->m_lastWasCR))
            text += c;
        d->m_lastWasCR = false;
    }
    // The stored text can be shorter than the input, yet curl must be told the full input was
    // taken.
    return file_writeAll(d->m_fd, text.data(), text.size()) ? total : 0;
}

void CHttpDownload::start(const std::string& url, const std::string& target, const std::string& user,
                          const std::string& password) {
    // A user and password travel only encrypted: over plain http anyone on the way reads them.
    if ((!user.empty() || !password.empty()) && url.rfind("https://", 0) != 0) {
        // Failures wait for the next turn of the event loop: http_downloadToFile enters its loop
        // only after start returns, and a quit before that would be lost.
        QTimer::singleShot(0, this, [this] {
            finish(false,
                   "The update server is not an https server: its user and password are sent only over "
                   "https");
        });
        return;
    }
    ensureCurl();
    m_target = target;
    // Being in the target's folder keeps the later rename within one file system.
    m_tempPath = target + ".XXXXXX";
    std::string pattern = m_tempPath;
    // mkstemp replaces the X's in place, hence the writable copy; m_tempPath takes the real name
    // once the file exists.
    m_fd = ::mkstemp(pattern.data());
    if (m_fd < 0) {
        QTimer::singleShot(0, this, [this] { finish(false, std::strerror(errno)); });
        return;
    }
    // A data-folder file: the kit's mode less the umask, like every file there.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(m_fd, 0666 & ~mask);
    m_tempPath = pattern;

    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    // Stored before the test, so the destructor frees whichever of the two was created.
    m_easy = easy;
    m_multi = multi;
    if (!easy || !multi) {
        QTimer::singleShot(0, this, [this] { finish(false, "Could not create Session"); });
        return;
    }
    // curl copies its string options, so the arguments need not outlive this call.
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // An empty string also overrides proxies named in environment variables.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE, kMaxBytes);
    // For plain http, following stays at curl's default of off, so a 3xx answer reaches poll and
    // fails there as not 2xx.
    if (url.rfind("https://", 0) == 0) {
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }
    if (!user.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, password.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CHttpDownload::write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_multi_add_handle(multi, easy);

    m_timer = new QTimer(this);
    m_timer->setInterval(20);
    connect(m_timer, &QTimer::timeout, this, &CHttpDownload::poll);
    m_timer->start();
}

void CHttpDownload::poll() {
    if (!m_multi)
        return;
    CURLM* multi = static_cast<CURLM*>(m_multi);
    int running = 0;
    // Does what is possible now and returns without waiting, which keeps the window responsive
    // between ticks.
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        const CURLcode code = msg->data.result;
        long status = 0;
        curl_easy_getinfo(static_cast<CURL*>(m_easy), CURLINFO_RESPONSE_CODE, &status);
        // Tested first, because an abort by write would otherwise be reported as a general write
        // error.
        if (m_tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            finish(false, "The server's answer is too large");
        else if (code != CURLE_OK)
            finish(false, curl_easy_strerror(code));
        else if (status < 200 || status > 299)
            finish(false, "The server answered " + std::to_string(status));
        else
            finish(true, "");
        return;
    }
}

void CHttpDownload::finish(bool ok, const std::string& error) {
    if (m_timer)
        m_timer->stop();
    m_error = error.substr(0, 255);
    if (m_fd >= 0) {
        // Flushed before the rename, so the target's name doesn't come to stand for data that has
        // not reached the disk.
        if (ok && ::fsync(m_fd) != 0)
            ok = false;
        ::close(m_fd);
        m_fd = -1;
        if (ok && std::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
            m_error = std::strerror(errno);
            ok = false;
        }
        if (!ok)
            ::unlink(m_tempPath.c_str());
    }
    emit finished(ok);
}

int http_downloadToFile(const std::string& url, const std::string& target, const std::string& user,
                        const std::string& password, std::string* errorText) {
    CHttpDownload download;
    QEventLoop loop;
    bool result = false;
    QObject::connect(&download, &CHttpDownload::finished, &loop, [&](bool ok) {
        result = ok;
        loop.quit();
    });
    download.start(url, target, user, password);
    // Other events are handled during the wait, so the caller's window can receive clicks before
    // this returns.
    loop.exec();
    if (errorText)
        *errorText = download.errorText();
    return result ? 1 : 0;
}
