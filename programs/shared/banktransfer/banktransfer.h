#pragma once
// The transfer to and from the bank's file server: FTP with TLS required on the control and the
// data connection, through the libcurl easy interface. One object lives for one user action.
//
// The login travels as libcurl options, never in the URL; only FTP is spoken; the server's
// certificate and host name are verified (against the system's authorities, or the CA file
// when one is set). A server that stops answering ends the transfer with OPERATION_TIMEDOUT.

#include "ftplistparser.h"

#include <curl/curl.h>

#include <functional>
#include <string>
#include <vector>

class CBankTransfer {
public:
    enum SchemeKind { SchemeHttp = 0, SchemeHttps = 1, SchemeFtp = 2, SchemeFtps = 3 };
    enum ReceiveMode { ReceiveToFiles = 0, ReceiveText = 1, ReceiveLines = 2 };
    static constexpr long kConnectSeconds = 30;
    static constexpr long kStallSeconds = 60;

    CBankTransfer();
    ~CBankTransfer();
    CBankTransfer(const CBankTransfer&) = delete;
    CBankTransfer& operator=(const CBankTransfer&) = delete;

    // Connection values, filled by the caller.
    std::string host;     // at most 127 characters
    std::string userName; // at most 80
    std::string password; // at most 80; never written to a trace, a URL or a message
    std::string port;     // empty: the scheme's default
    int schemeKind = SchemeHttp;
    std::string caFile; // empty: the system's trusted authorities
    // A trace of libcurl's text and header lines, the password masked, written to tracePath
    // (the user's temporary folder's "curl.dump" unless set), created anew at each transfer.
    bool trace = false;
    std::string tracePath;
    // Seconds a transfer may go without an answer or a byte moved before it ends with
    // OPERATION_TIMEDOUT.
    long stallSeconds = kStallSeconds;
    // When set, a download fetches only the names it accepts of those the pattern matched.
    std::function<bool(const std::string& name)> nameFilter;

    void SetReceiveMode(int mode);
    // Scheme, host, port and the path with each segment escaped ('/' and, for a download
    // pattern, the wildcards kept), then the suffix. A path that is a whole URL is taken only
    // when it is FTP to the configured host; false, with the reason in Error(), otherwise.
    bool BuildUrl(const char* path, const char* suffix, bool pattern = false);
    const std::string& Url() const { return url_; }
    // Starts a transfer; false when the URL is refused or libcurl has no handle.
    bool Setup(const char* path, bool pattern = false);
    // Runs it; with end set the handle and the trace are released. True when the result is 0.
    bool Perform(bool end);
    // Lists a server folder (the path ends with '/') into Listing().
    bool List(const char* folder);
    // Stores a local file on the server as the remote folder followed by the remote name; a
    // local file that is not there fails before any connection, the result code kept.
    bool Upload(const char* localPath, const char* remoteName, const char* remoteFolder);
    // Fetches every server file matching the pattern ("AAPA/*.[0-9][0-9][0-9]") into the local
    // folder, each named as on the server followed by the suffix; an older file is replaced.
    // The files are made 0600: return files name the payees' accounts.
    // Names that are not plain base names are skipped and kept in SkippedNames().
    bool DownloadMatching(const char* pattern, const char* localFolder, const char* suffix);

    int ResultCode() const { return result_; }
    const char* ResultName() const { return ResultName(result_); }
    // libcurl 7.56's name of a result code without "CURLE_"; "Unknown" for the codes it marks
    // obsolete and above 92.
    static const char* ResultName(int code);
    // A server file name the transfer may write locally: [A-Za-z0-9._-]{1,200}, not "." or "..".
    static bool IsPlainName(const std::string& name);

    const std::string& ReceivedText() const { return received_; }
    const std::vector<std::string>& ReceivedLines() const { return lines_; }
    const std::vector<FtpListEntry>& Listing() const { return listing_; }
    const std::vector<std::string>& SkippedNames() const { return skipped_; }
    const std::vector<std::string>& DownloadedFiles() const { return downloaded_; }
    const std::string& Error() const { return error_; }

private:
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    static size_t OnRead(char* data, size_t size, size_t count, void* self);
    static long OnChunkBegin(const void* info, void* self, int remains);
    static long OnChunkEnd(void* self);
    static int OnDebug(CURL* handle, curl_infotype type, char* data, size_t size, void* self);
    void Release();
    void CloseDownloadFile();
    std::string EscapedPath(const std::string& path, bool pattern) const;

    int receiveMode_ = ReceiveText;
    std::string url_;
    std::string received_;
    std::vector<std::string> lines_;
    std::vector<FtpListEntry> listing_;
    std::vector<std::string> skipped_;
    std::vector<std::string> downloaded_;
    std::string downloadFolder_, downloadSuffix_, downloadPath_;
    int downloadFile_ = -1;
    int uploadFile_ = -1;
    int traceFile_ = -1;
    CURL* handle_ = nullptr;
    int result_ = 0;
    std::string error_;
};
