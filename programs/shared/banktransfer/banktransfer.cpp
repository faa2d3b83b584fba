/*
 * Lists, sends and fetches files on an FTP server through one libcurl easy handle at a time. Each
 * action first calls Setup, which clears the last transfer's results, builds the URL and sets the
 * common options, then adds options of its own and calls Perform. While Perform blocks, libcurl
 * calls the static On functions with the object as their user pointer, and these move data between
 * the connection and the object's strings or file descriptors. The receive mode decides where
 * incoming data goes, so it is set before the transfer runs. A descriptor of -1 means that no file
 * is open.
 */
#include "banktransfer.h"

#include "filetext.h"
#include "privatefile.h"
#include "sessionenvironment.h"
#include "textcase.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// libcurl 7.56's names of its result codes 0 to 92; nullptr where it marks a code obsolete.
const char* const kResultNames[93] = {
    "OK",
    "UNSUPPORTED_PROTOCOL",
    "FAILED_INIT",
    "URL_MALFORMAT",
    "NOT_BUILT_IN",
    "COULDNT_RESOLVE_PROXY",
    "COULDNT_RESOLVE_HOST",
    "COULDNT_CONNECT",
    "WEIRD_SERVER_REPLY",
    "REMOTE_ACCESS_DENIED",
    "FTP_ACCEPT_FAILED",
    "FTP_WEIRD_PASS_REPLY",
    "FTP_ACCEPT_TIMEOUT",
    "FTP_WEIRD_PASV_REPLY",
    "FTP_WEIRD_227_FORMAT",
    "FTP_CANT_GET_HOST",
    "HTTP2",
    "FTP_COULDNT_SET_TYPE",
    "PARTIAL_FILE",
    "FTP_COULDNT_RETR_FILE",
    nullptr, // 20
    "QUOTE_ERROR",
    "HTTP_RETURNED_ERROR",
    "WRITE_ERROR",
    nullptr, // 24
    "UPLOAD_FAILED",
    "READ_ERROR",
    "OUT_OF_MEMORY",
    "OPERATION_TIMEDOUT",
    nullptr, // 29
    "FTP_PORT_FAILED",
    "FTP_COULDNT_USE_REST",
    nullptr, // 32
    "RANGE_ERROR",
    "HTTP_POST_ERROR",
    "SSL_CONNECT_ERROR",
    "BAD_DOWNLOAD_RESUME",
    "FILE_COULDNT_READ_FILE",
    "LDAP_CANNOT_BIND",
    "LDAP_SEARCH_FAILED",
    nullptr, // 40
    "FUNCTION_NOT_FOUND",
    "ABORTED_BY_CALLBACK",
    "BAD_FUNCTION_ARGUMENT",
    nullptr, // 44
    "INTERFACE_FAILED",
    nullptr, // 46
    "TOO_MANY_REDIRECTS",
    "UNKNOWN_OPTION",
    "TELNET_OPTION_SYNTAX",
    nullptr, // 50
    "PEER_FAILED_VERIFICATION",
    "GOT_NOTHING",
    "SSL_ENGINE_NOTFOUND",
    "SSL_ENGINE_SETFAILED",
    "SEND_ERROR",
    "RECV_ERROR",
    nullptr, // 57
    "SSL_CERTPROBLEM",
    "SSL_CIPHER",
    "SSL_CACERT",
    "BAD_CONTENT_ENCODING",
    "LDAP_INVALID_URL",
    "FILESIZE_EXCEEDED",
    "USE_SSL_FAILED",
    "SEND_FAIL_REWIND",
    "SSL_ENGINE_INITFAILED",
    "LOGIN_DENIED",
    "TFTP_NOTFOUND",
    "TFTP_PERM",
    "REMOTE_DISK_FULL",
    "TFTP_ILLEGAL",
    "TFTP_UNKNOWNID",
    "REMOTE_FILE_EXISTS",
    "TFTP_NOSUCHUSER",
    "CONV_FAILED",
    "CONV_REQD",
    "SSL_CACERT_BADFILE",
    "REMOTE_FILE_NOT_FOUND",
    "SSH",
    "SSL_SHUTDOWN_FAILED",
    "AGAIN",
    "SSL_CRL_BADFILE",
    "SSL_ISSUER_ERROR",
    "FTP_PRET_FAILED",
    "RTSP_CSEQ_ERROR",
    "RTSP_SESSION_ERROR",
    "FTP_BAD_FILE_LIST",
    "CHUNK_FAILED",
    "NO_CONNECTION_AVAILABLE",
    "SSL_PINNEDPUBKEYNOTMATCH",
    "SSL_INVALIDCERTSTATUS",
    "HTTP2_STREAM",
};

bool startsWithCaseBlind(const std::string& text, const char* prefix) {
    return text_startsWithNoCase(text, prefix);
}

// In a pattern these characters stay as they are so that libcurl can match with them. The '-' of a
// range such as [0-9] needs no place here, since URL escaping leaves it alone.
bool isWildcard(char c) {
    return c == '*' || c == '?' || c == '[' || c == ']' || c == '!' || c == '^';
}

// The URL as it may be shown: any login in it removed.
std::string withoutLogin(const std::string& url) {
    size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    size_t hostStart = scheme + 3;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    size_t at = url.rfind('@', hostEnd == std::string::npos ? url.size() : hostEnd);
    if (at == std::string::npos || at < hostStart)
        return url;
    return url.substr(0, hostStart) + url.substr(at + 1);
}

} // namespace

CBankTransfer::CBankTransfer() {
    curl_global_init(CURL_GLOBAL_ALL);
    // With no temporary folder tracePath stays empty, and Setup then writes no trace even when
    // trace is set.
    if (!g_session.userTempFolder.empty())
        tracePath = g_session.userTempFolder + "/curl.dump";
}

CBankTransfer::~CBankTransfer() {
    // The easy handle has to be gone before curl_global_cleanup runs.
    Release();
    CloseDownloadFile();
    if (uploadFile_ >= 0)
        close(uploadFile_);
    curl_global_cleanup();
}

void CBankTransfer::SetReceiveMode(int mode) {
    receiveMode_ = mode;
    CloseDownloadFile();
}

const char* CBankTransfer::ResultName(int code) {
    // The range is tested first because the code is used as an index; 92 is the last entry of the
    // table.
    if (code < 0 || code > 92 || kResultNames[code] == nullptr)
        return "Unknown";
    return kResultNames[code];
}

// No '/' can pass, and "." and ".." are refused, so a server's name adds just one component to the
// download folder's path.
bool CBankTransfer::IsPlainName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name == "." || name == "..")
        return false;
    for (char c : name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

// Escapes each run of text between the kept characters and copies those characters unchanged: "a
// b/c" becomes "a%20b/c". The path must come in unescaped, because a '%' in it is escaped too.
std::string CBankTransfer::EscapedPath(const std::string& path, bool pattern) const {
    std::string out;
    size_t at = 0;
    while (at < path.size()) {
        size_t end = at;
        while (end < path.size() && path[end] != '/' && !(pattern && isWildcard(path[end])))
            ++end;
        // The run must not be empty: curl_easy_escape takes a length of 0 to mean up to the
        // terminating null, which would add the rest of the path here.
        if (end > at) {
            char* escaped = curl_easy_escape(nullptr, path.data() + at, static_cast<int>(end - at));
            if (escaped) {
                out += escaped;
                curl_free(escaped);
            }
        }
        if (end < path.size())
            out += path[end++];
        at = end;
    }
    return out;
}

bool CBankTransfer::BuildUrl(const char* pathText, const char* suffixText, bool pattern) {
    std::string path = pathText ? pathText : "";
    std::string suffix = suffixText ? suffixText : "";
    error_.clear();
    url_.clear();
    // The colon is part of the test, so a folder called "ftpfiles" is still a path. The http,
    // https and ftps forms enter this branch only to be refused by the scheme check.
    if (startsWithCaseBlind(path, "http:") || startsWithCaseBlind(path, "https:") ||
        startsWithCaseBlind(path, "ftp:") || startsWithCaseBlind(path, "ftps:")) {
        // A whole URL: only FTP to the server of the settings, and never with a login of its own.
        CURLU* parsed = curl_url();
        char* scheme = nullptr;
        char* urlHost = nullptr;
        // The chain stops at the first failure and leaves the later pointers null, which curl_free
        // accepts.
        bool ours = parsed && curl_url_set(parsed, CURLUPART_URL, path.c_str(), 0) == CURLUE_OK &&
                    curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                    curl_url_get(parsed, CURLUPART_HOST, &urlHost, 0) == CURLUE_OK &&
                    text_equalNoCase(scheme, "ftp") && text_equalNoCase(urlHost, host);
        char* whole = nullptr;
        if (ours) {
            // Setting a part to null removes it, so the URL read back below carries no login.
            curl_url_set(parsed, CURLUPART_USER, nullptr, 0);
            curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0);
            curl_url_set(parsed, CURLUPART_OPTIONS, nullptr, 0);
            ours = curl_url_get(parsed, CURLUPART_URL, &whole, 0) == CURLUE_OK;
        }
        // The URL's own path is not escaped a second time; only the suffix is.
        if (ours)
            url_ = std::string(whole) + EscapedPath(suffix, pattern);
        curl_free(whole);
        curl_free(scheme);
        curl_free(urlHost);
        curl_url_cleanup(parsed);
        if (!ours)
            error_ = "Server path " + withoutLogin(path) + " names another host";
        return ours;
    }
    url_ = schemeKind == SchemeHttps                                  ? "https://"
           : schemeKind == SchemeFtp || schemeKind == SchemeFtps ? "ftp://"
                                                                       : "http://";
    url_ += host;
    if (!port.empty())
        url_ += ":" + port;
    if (!path.empty()) {
        if (path[0] != '/')
            url_ += "/";
        url_ += EscapedPath(path, pattern);
    }
    url_ += EscapedPath(suffix, pattern);
    return true;
}

// Release comes first so that an earlier handle and its trace file are closed before new ones are
// made. Callers add their own options after this returns true, since those belong to the new
// handle.
bool CBankTransfer::Setup(const char* path, bool pattern) {
    Release();
    received_.clear();
    lines_.clear();
    listing_.clear();
    CloseDownloadFile();
    downloadFolder_.clear();
    downloadSuffix_.clear();
    downloadPath_.clear();
    if (!BuildUrl(path, "", pattern)) {
        // libcurl was not asked yet, so the result code is set by hand to keep ResultName() in
        // step with Error().
        result_ = CURLE_URL_MALFORMAT;
        return false;
    }
    handle_ = curl_easy_init();
    if (!handle_) {
        result_ = CURLE_FAILED_INIT;
        return false;
    }
    // The trace shows the whole conversation with the bank: only into the user's closed folder.
    if (trace && !tracePath.empty() &&
        private_folderReady(tracePath.substr(0, tracePath.find_last_of('/')))) {
        traceFile_ = private_createFile(tracePath, 0600);
        // A trace that cannot be made does not stop the transfer. VERBOSE is set only with a file
        // at hand, because it is what makes libcurl call OnDebug.
        if (traceFile_ >= 0) {
            curl_easy_setopt(handle_, CURLOPT_DEBUGFUNCTION, &CBankTransfer::OnDebug);
            curl_easy_setopt(handle_, CURLOPT_DEBUGDATA, this);
            curl_easy_setopt(handle_, CURLOPT_VERBOSE, 1L);
        }
    }
    // libcurl copies string options, so url_ and the login strings need not outlive these calls.
    curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
    // Without a user name libcurl logs in to FTP as anonymous.
    if (!userName.empty())
        curl_easy_setopt(handle_, CURLOPT_USERNAME, userName.c_str());
    if (!password.empty())
        curl_easy_setopt(handle_, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &CBankTransfer::OnWrite);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "ftp");
    // CURLUSESSL_ALL makes the transfer fail when the server offers no TLS, instead of going on in
    // the clear. The casts to long matter: curl_easy_setopt is variadic and reads a long for
    // numeric options.
    curl_easy_setopt(handle_, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    // This is the lowest version accepted; a newer one may still be agreed on.
    curl_easy_setopt(handle_, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!caFile.empty())
        curl_easy_setopt(handle_, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    // Two clocks share stallSeconds: this one limits the wait for a reply to an FTP command, and
    // the low speed pair ends a transfer that stays under one byte a second for that long. Neither
    // limits the total time, so a large file may take longer.
    curl_easy_setopt(handle_, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallSeconds);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    return true;
}

// Needs a Setup that returned true. Without a handle it returns false and leaves the result code
// that Setup stored.
bool CBankTransfer::Perform(bool end) {
    if (!handle_)
        return false;
    result_ = curl_easy_perform(handle_);
    // A transfer that breaks off inside a file may never reach OnChunkEnd, so the file is closed
    // here as well.
    CloseDownloadFile();
    if (end)
        Release();
    // The split also runs after a failed transfer, so lines_ then holds what arrived before the
    // failure.
    if (receiveMode_ == ReceiveLines) {
        lines_.clear();
        std::string text;
        text.reserve(received_.size());
        for (size_t i = 0; i < received_.size(); ++i) {
            // Only a CR right before an LF is dropped; a lone CR stays part of its line.
            if (received_[i] == '\r' && i + 1 < received_.size() && received_[i + 1] == '\n')
                continue;
            text += received_[i];
        }
        received_ = text;
        size_t at = 0;
        // A last line without LF counts, and a final LF adds no empty line: "a\n\nb" gives "a", ""
        // and "b", while "a\n" gives just "a".
        while (at < received_.size()) {
            size_t lf = received_.find('\n', at);
            if (lf == std::string::npos)
                lf = received_.size();
            lines_.push_back(received_.substr(at, lf - at));
            at = lf + 1;
        }
    }
    return result_ == CURLE_OK;
}

void CBankTransfer::Release() {
    if (handle_) {
        // The handle goes before the trace file, because closing the connection can still produce
        // lines for OnDebug.
        curl_easy_cleanup(handle_);
        handle_ = nullptr;
    }
    if (traceFile_ >= 0) {
        close(traceFile_);
        traceFile_ = -1;
    }
}

void CBankTransfer::CloseDownloadFile() {
    // Resetting to -1 lets several places call this in turn without closing a descriptor twice.
    if (downloadFile_ >= 0) {
        close(downloadFile_);
        downloadFile_ = -1;
    }
}

// ReceiveLines must be set first, because it makes Perform fill the lines parsed here. Lines the
// parser cannot read, such as "total 12", are left out, so an empty folder gives true with an
// empty Listing().
bool CBankTransfer::List(const char* folder) {
    SetReceiveMode(ReceiveLines);
    if (!Setup(folder) || !Perform(true))
        return false;
    FtpListParser parser;
    for (const std::string& line : lines_) {
        FtpListEntry entry;
        if (!line.empty() && parser.ToEntry(line, entry))
            listing_.push_back(entry);
    }
    return true;
}

bool CBankTransfer::Upload(const char* localPath, const char* remoteName, const char* remoteFolder) {
    // The two parts are joined as they are, so the remote folder must bring its own final '/'.
    std::string server = std::string(remoteFolder ? remoteFolder : "") + (remoteName ? remoteName : "");
    int fd = localPath ? open(localPath, O_RDONLY | O_CLOEXEC) : -1;
    struct stat status {};
    // The check is made on the open descriptor, so it is about the very file that will be sent; a
    // folder is refused.
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error_ = std::string("Could not open ") + (localPath ? localPath : "");
        if (fd >= 0)
            close(fd);
        return false;
    }
    // Until it is stored in uploadFile_ the descriptor belongs to this method, which must close it
    // on this way out.
    if (!Setup(server.c_str())) {
        close(fd);
        return false;
    }
    uploadFile_ = fd;
    curl_easy_setopt(handle_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle_, CURLOPT_READFUNCTION, &CBankTransfer::OnRead);
    curl_easy_setopt(handle_, CURLOPT_READDATA, this);
    curl_easy_setopt(handle_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(status.st_size));
    // Ending here releases the handle before the descriptor that OnRead uses is closed.
    bool ok = Perform(true);
    close(uploadFile_);
    uploadFile_ = -1;
    return ok;
}

bool CBankTransfer::DownloadMatching(const char* pattern, const char* localFolder, const char* suffix) {
    SetReceiveMode(ReceiveToFiles);
    skipped_.clear();
    downloaded_.clear();
    if (!Setup(pattern, true))
        return false;
    // These are set after Setup because Setup clears them. An empty folder leaves the bare name,
    // which lands in the current directory.
    downloadFolder_ = localFolder ? localFolder : "";
    downloadSuffix_ = suffix ? suffix : "";
    // With this option libcurl lists the server folder, matches the names itself and calls
    // OnChunkBegin and OnChunkEnd around each file.
    curl_easy_setopt(handle_, CURLOPT_WILDCARDMATCH, 1L);
    curl_easy_setopt(handle_, CURLOPT_CHUNK_BGN_FUNCTION, &CBankTransfer::OnChunkBegin);
    curl_easy_setopt(handle_, CURLOPT_CHUNK_END_FUNCTION, &CBankTransfer::OnChunkEnd);
    curl_easy_setopt(handle_, CURLOPT_CHUNK_DATA, this);
    return Perform(true);
}

size_t CBankTransfer::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<CBankTransfer*>(self);
    size_t bytes = size * count;
    if (t->receiveMode_ != ReceiveToFiles) {
        t->received_.append(data, bytes);
        return bytes;
    }
    // No file open for the data: libcurl ends the transfer with its write error.
    if (t->downloadFile_ < 0 || !file_writeAll(t->downloadFile_, data, bytes))
        return 0;
    return bytes;
}

size_t CBankTransfer::OnRead(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<CBankTransfer*>(self);
    for (;;) {
        ssize_t n = read(t->uploadFile_, data, size * count);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 bytes at the end of the file tells libcurl that the upload is complete; a
        // failed read aborts it.
        return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
    }
}

// Decides on each matched name before its data comes: skip it, fail the whole transfer, or open
// the local file that OnWrite fills.
long CBankTransfer::OnChunkBegin(const void* info, void* self, int) {
    auto* t = static_cast<CBankTransfer*>(self);
    const auto* file = static_cast<const curl_fileinfo*>(info);
    if (file->filetype != CURLFILETYPE_FILE)
        return CURL_CHUNK_BGN_FUNC_SKIP;
    std::string name = file->filename ? file->filename : "";
    if (!IsPlainName(name)) {
        // Only names refused by IsPlainName are recorded; folders, links and names the filter
        // turns down are passed over without a record.
        t->skipped_.push_back(name.substr(0, FtpListEntry::kNameLength));
        return CURL_CHUNK_BGN_FUNC_SKIP;
    }
    if (t->nameFilter && !t->nameFilter(name))
        return CURL_CHUNK_BGN_FUNC_SKIP;
    std::string path = name + t->downloadSuffix_;
    if (!t->downloadFolder_.empty())
        path = t->downloadFolder_ + "/" + path;
    // Never through a link a server's name could have been planted on.
    t->downloadFile_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (t->downloadFile_ < 0) {
        t->error_ = "Could not create " + path + "\n\n" + std::strerror(errno);
        return CURL_CHUNK_BGN_FUNC_FAIL;
    }
    // A return file lands in the data folder, which the office's clerks share.
    fchmod(t->downloadFile_, file_newFileMode());
    t->downloadPath_ = path;
    // The path is listed before its data arrives, so after a failed transfer the last file listed
    // may be incomplete.
    t->downloaded_.push_back(path);
    return CURL_CHUNK_BGN_FUNC_OK;
}

long CBankTransfer::OnChunkEnd(void* self) {
    static_cast<CBankTransfer*>(self)->CloseDownloadFile();
    return CURL_CHUNK_END_FUNC_OK;
}

int CBankTransfer::OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    auto* t = static_cast<CBankTransfer*>(self);
    // Payload and TLS records are left out, so the contents of the files do not reach the trace.
    if (t->traceFile_ < 0 || (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT))
        return 0;
    std::string line(data, size);
    // The whole command is replaced, whatever form the password takes in it.
    if (type == CURLINFO_HEADER_OUT && startsWithCaseBlind(line, "PASS "))
        line = "PASS ****\r\n";
    // An empty password would be found at every position. The search resumes after the four stars,
    // so a password made of stars cannot match its own mask for ever.
    if (!t->password.empty()) {
        for (size_t at = line.find(t->password); at != std::string::npos; at = line.find(t->password, at + 4))
            line.replace(at, t->password.size(), "****");
    }
    const char* mark = type == CURLINFO_TEXT ? "* " : type == CURLINFO_HEADER_IN ? "< " : "> ";
    std::string out = mark + line;
    file_writeAll(t->traceFile_, out.data(), out.size());
    return 0;
}
