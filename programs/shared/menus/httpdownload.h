#pragma once
// One HTTP(S) download into a file, run by libcurl's multi interface on the event loop of the
// calling thread, so the window stays live and nothing runs beside it. Certificates are checked,
// no proxy is used, the transfer has a time limit and a size cap, redirects are followed only
// from https to https, and only a 2xx answer counts. The body goes to a new temporary file beside
// the target, which is renamed onto the target only when the whole answer arrived.

#include <QObject>

#include <functional>
#include <string>

class QTimer;

class CHttpDownload : public QObject {
    Q_OBJECT
public:
    static constexpr long kMaxBytes = 64 * 1024;
    static constexpr long kTimeoutSeconds = 30;

    explicit CHttpDownload(QObject* parent = nullptr);
    ~CHttpDownload() override;

    // Starts the download; finished(ok) follows once (also for a start that fails at once).
    // user and password are sent only when not empty, and only to an https URL: with either
    // given, a plain http URL fails at once and nothing is sent.
    void start(const std::string& url, const std::string& target, const std::string& user = "",
               const std::string& password = "");
    // The last failure's message (at most 255 characters).
    const std::string& errorText() const { return m_error; }

signals:
    void finished(bool ok);

private:
    void poll();
    void finish(bool ok, const std::string& error);
    static size_t write(char* data, size_t size, size_t count, void* self);

    void* m_multi = nullptr;
    void* m_easy = nullptr;
    int m_fd = -1;
    long m_bytes = 0;
    bool m_tooLarge = false;
    bool m_lastWasCR = false;
    std::string m_tempPath;
    std::string m_target;
    std::string m_error;
    std::string m_user;
    QTimer* m_timer = nullptr;
};

// Waits (running the event loop) for a download to finish: 1 when the answer arrived and was
// written, else 0 with the message in errorText.
int http_downloadToFile(const std::string& url, const std::string& target, const std::string& user,
                        const std::string& password, std::string* errorText = nullptr);
