/*
 * Talks to a payment terminal over one TCP connection per request: builds the request text, sends
 * it, reads a line of answer and splits it into results and tagged fields. RequestSale and
 * RequestVoid go through Exchange, which connects, sends, reads, disconnects and hands the line to
 * ParseAnswer; the getters then serve that answer until the next request resets it. One thread
 * runs the exchange while another may cancel it, break it off or read the pending line, so the
 * socket and the line have a lock each. Tag-302 values are masked before the parsed answer is left
 * to the getters.
 */
#include "payterminallink.h"

#include "exportframe.h"
#include "msgseam.h"
#include "numtext.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kFS = 0x1C;
constexpr char kGS = 0x1D;
constexpr char kDC1 = 0x11;
constexpr int kLogText = 511;

struct ResponseRow {
    unsigned code;
    const char* text;
};
constexpr ResponseRow kResponses[] = {
    {0, "Approved"},
    {1, "Partial Approved"},
    {10, "Declined by host or card"},
    {11, "Communication Error"},
    {12, "Cancelled by User"},
    {13, "Timed out on User"},
    {14, "Transaction not complete"},
    {15, "Batch Empty"},
    {16, "Declined by Merchant"},
    {17, "Record Not Found"},
    {18, "Transaction already voided"},
    {30, "Invalid ECR Parameter"},
    {31, "Battery Low"},
    {95, "Semi-Integrated Mode is OFF"},
};

char cardKindLetter(const std::string& value) {
    struct Row {
        const char* value;
        char letter;
    };
    static constexpr Row rows[] = {{"00", 'D'}, {"01", 'V'}, {"02", 'M'}, {"03", 'A'}, {"04", 'O'}, {"05", 'O'},
                                   {"06", 'O'}, {"07", 'O'}, {"08", 'O'}, {"09", 'G'}, {"10", 'C'}};
    for (const Row& r : rows)
        if (value == r.value)
            return r.letter;
    return 0;
}

// The numeric value of a text as atoi reads it.
int numberOf(const std::string& text) {
    return std::atoi(text.c_str());
}

// A field separator or line end inside a text would be taken for the structure of the request, so
// a control character refuses the text, as does a length above the limit. Null is accepted and
// counts as absent.
bool refusedText(const char* text, size_t limit) {
    if (!text)
        return false;
    const size_t n = std::strlen(text);
    if (n > limit)
        return true;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

// Amounts travel as whole cents without a decimal point: 12.34 goes out as "1234".
std::string cents(double amount) {
    return num_fixed(num_roundCents(amount) * 100.0, 0);
}

// The answer text as it may be kept and logged: a tag-302 value keeps only its last four
// characters, and so does every run of 12 or more digits in a value.
std::string maskAnswerText(const std::string& line) {
    std::string out;
    size_t start = 0;
    bool head = true;
    while (start <= line.size()) {
        size_t end = line.find(kFS, start);
        if (end == std::string::npos)
            end = line.size();
        std::string field = line.substr(start, end - start);
        // The first field starts with a result code instead of a three-digit tag, so it is masked
        // as a whole; later fields keep their tag and have only the value masked.
        if (head)
            field = payterm_maskDigitRuns(field);
        else if (field.size() > 3)
            field = field.substr(0, 3) + (field.compare(0, 3, "302") == 0 ? payterm_maskCard(field.substr(3))
                                                                          : payterm_maskDigitRuns(field.substr(3)));
        out += field;
        if (end < line.size())
            out += kFS;
        head = false;
        start = end + 1;
    }
    return out;
}

} // namespace

const char* PayTerminalResponseText(unsigned codeNumber) {
    for (const ResponseRow& r : kResponses)
        if (r.code == codeNumber)
            return r.text;
    return "Unknown";
}

// "1234567890123456" becomes twelve stars and "3456"; a text of four characters or fewer stays as
// it is. Adding 4 to i, rather than subtracting it from the unsigned size, is what keeps short
// texts from wrapping around.
std::string payterm_maskCard(const std::string& card) {
    std::string out = card;
    for (size_t i = 0; i + 4 < out.size(); ++i)
        out[i] = '*';
    return out;
}

std::string payterm_maskDigitRuns(const std::string& text) {
    std::string out = text;
    size_t i = 0;
    while (i < out.size()) {
        if (out[i] < '0' || out[i] > '9') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < out.size() && out[j] >= '0' && out[j] <= '9')
            ++j;
        if (j - i >= 12)
            for (size_t k = i; k + 4 < j; ++k)
                out[k] = '*';
        i = j;
    }
    return out;
}

CPayTerminalLink& payTerminal_link() {
    // Owned by the library: its one terminal link, made when the library loads.
    static CPayTerminalLink link;
    return link;
}

CPayTerminalLink::~CPayTerminalLink() {
    Disconnect();
}

void CPayTerminalLink::SetTerminal(const char* address, int port) {
    m_address = address ? address : "";
    if (m_address.size() > 83)
        m_address.resize(83);
    m_port = port;
}

void CPayTerminalLink::SetStatus(const std::string& text) {
    std::snprintf(m_status, sizeof m_status, "%s", text.c_str());
}

// Clearing m_cancel here means that a cancel left from an earlier exchange does not stop the next
// one. m_status is not touched, since GetResultText falls back on it when there are no results.
void CPayTerminalLink::ResetAnswer() {
    m_answerFields.clear();
    m_results.clear();
    m_fieldList.clear();
    m_overallKind = 0;
    m_approvedCents = 0;
    m_cardKind[0] = m_cardKind[1] = m_cardKind[2] = '\0';
    m_multi = 0;
    m_exchange = 0;
    m_cancel = 0;
    m_heartbeats = 0;
    m_progress = PayTermIdle;
}

// A sale of 12.34 for customer "A7" gives "00", FS, "0011234", FS, "010A7". An empty return means
// the customer text was refused, with the reason in the status.
std::string CPayTerminalLink::BuildSaleRequest(int refund, double amount, const char* customer) {
    if (refusedText(customer, kMaxCustomer)) {
        SetStatus("Invalid Request");
        return {};
    }
    std::string request = refund ? "03" : "00";
    request += kFS;
    request += "001" + cents(amount);
    const std::string text = customer ? customer : "";
    if (!text.empty()) {
        request += kFS;
        request += "010";
        request += text[0] == ':' ? "x" + text.substr(1) : text;
    }
    return request;
}

std::string CPayTerminalLink::BuildVoidRequest(double amount, const char* authorization, const char* reference,
                                               const char* card) {
    if (refusedText(authorization, kMaxRequestText) || refusedText(reference, kMaxRequestText) ||
        refusedText(card, kMaxRequestText)) {
        SetStatus("Invalid Request");
        return {};
    }
    std::string request = "05";
    request += kFS;
    request += "001" + cents(amount);
    const std::string auth = authorization ? authorization : "";
    const std::string ref = reference ? reference : "";
    const std::string cardText = card ? card : "";
    if (!auth.empty())
        request += std::string(1, kFS) + "005" + auth;
    if (!ref.empty())
        request += std::string(1, kFS) + "011" + ref;
    // Only the last four characters of the card are sent; a shorter text is left out rather than
    // sent incomplete.
    if (cardText.size() > 3)
        request += std::string(1, kFS) + "012" + cardText.substr(cardText.size() - 4);
    return request;
}

// The unnamed parameter, where the window passes the invoice, has no part in the request. The
// return is 1 only when a transaction was approved in full or in part; a refused text, a failed
// connection and a decline all give 0, and GetResultText(-1) tells them apart.
int CPayTerminalLink::RequestSale(int refund, double amount, const char*, const char* customer) {
    const std::string request = BuildSaleRequest(refund, amount, customer);
    if (request.empty()) {
        const std::string status = m_status;
        ResetAnswer();
        SetStatus(status);
        return 0;
    }
    if (!Exchange(request.c_str(), 1))
        return 0;
    SetStatus(GetResultText(-1));
    return m_overallKind != 0 ? 1 : 0;
}

int CPayTerminalLink::RequestVoid(double amount, const char* authorization, const char* reference,
                                  const char* card) {
    const std::string request = BuildVoidRequest(amount, authorization, reference, card);
    if (request.empty()) {
        const std::string status = m_status;
        ResetAnswer();
        SetStatus(status);
        return 0;
    }
    if (!Exchange(request.c_str(), 1))
        return 0;
    SetStatus(GetResultText(-1));
    return m_overallKind != 0 ? 1 : 0;
}

bool CPayTerminalLink::Connect() {
    m_progress = PayTermConnecting;
    if (m_address.empty() || m_port <= 0 || m_port > 65535)
        return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(m_port));
    if (inet_pton(AF_INET, m_address.c_str(), &peer.sin_addr) != 1)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    {
        std::lock_guard<std::mutex> hold(m_socketLock);
        m_socket = fd;
    }
    // The socket is non-blocking for the connect call alone, so that an unreachable terminal costs
    // at most connectMs in poll instead of the system's own time-out.
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        const int error = errno;
        common_onGuiThread([error] { msg_box(num_printf("ioctlsocket failed with error: %ld\n", long(error))); });
    }
    bool made = ::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
    // Saved at once, because the fcntl below may overwrite errno.
    const int connectError = errno;
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!made && connectError == EINPROGRESS) {
        m_progress = PayTermWaitConnect;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, m_timings.connectMs) == 1 && (p.revents & POLLOUT)) {
            // The socket turns writable when the attempt fails too, so SO_ERROR has to tell a
            // connection from a refusal.
            int error = 0;
            socklen_t length = sizeof error;
            made = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    if (!made) {
        std::lock_guard<std::mutex> hold(m_socketLock);
        ::close(m_socket);
        m_socket = -1;
    }
    return made;
}

bool CPayTerminalLink::SendAll(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
        // connection the terminal has closed into an error return instead of a SIGPIPE, which by
        // default would end the program.
        const ssize_t n = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

// True only when a line feed ended the line. A cancel, a time-out, a closed connection or a full
// buffer gives false, with the bytes read so far left in m_line.
bool CPayTerminalLink::ReadLine() {
    {
        std::lock_guard<std::mutex> hold(m_lineLock);
        m_line.clear();
    }
    int stored = 0;
    // firstByteMs holds until the first byte of text is stored; from then on nextByteMs is the
    // longest gap allowed between bytes.
    int limit = m_timings.firstByteMs;
    auto waitStart = std::chrono::steady_clock::now();
    while (stored < kAnswerBuffer - 1 && !m_cancel) {
        // The wait is cut into slices so that a cancel is seen soon; each byte starts it anew,
        // as the socket's receive time-out does.
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - waitStart)
                                .count();
        if (waited >= limit)
            return false;
        pollfd p{m_socket, POLLIN, 0};
        const int slice = static_cast<int>(std::min<long long>(100, limit - waited));
        const int ready = ::poll(&p, 1, slice);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0)
            continue;
        char c = 0;
        const ssize_t n = ::recv(m_socket, &c, 1, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        waitStart = std::chrono::steady_clock::now();
        // A heartbeat restarts the wait but is not stored and leaves the limit alone, so a
        // terminal that keeps sending them before its answer is not timed out.
        if (c == kDC1) {
            ++m_heartbeats;
            continue;
        }
        if (c == '\r')
            continue;
        if (c == '\n')
            return true;
        {
            // Locked for each byte because PendingResponseText may read the line from the window's
            // thread meanwhile.
            std::lock_guard<std::mutex> hold(m_lineLock);
            m_line += c;
        }
        ++stored;
        limit = m_timings.nextByteMs;
        m_progress = PayTermArriving;
    }
    return false;
}

// Returns 0 only when no connection was made. An unfinished answer still returns 1: ParseAnswer
// then gets an empty text, whose empty code AddResult records as 11, "Communication Error".
int CPayTerminalLink::Exchange(const char* request, int answerPrompts) {
    ResetAnswer();
    {
        std::lock_guard<std::mutex> hold(m_lineLock);
        m_line.clear();
    }
    if (!Connect()) {
        SetStatus("Terminal Offline or Busy");
        return 0;
    }
    m_exchange = 1;
    SendAll(request ? request : "");
    m_progress = PayTermSent;
    bool complete = ReadLine();
    // A line that begins with "99" is a prompt, not the answer: it is met with "990" and the next
    // line is read, as often as the terminal prompts.
    while (answerPrompts && complete && m_line.compare(0, 2, "99") == 0) {
        SendAll("990");
        complete = ReadLine();
    }
    SendAll("\n");
    Disconnect();
    m_progress = PayTermReceived;
    std::string line;
    {
        std::lock_guard<std::mutex> hold(m_lineLock);
        line = m_line;
    }
    // A line the terminal did not finish is no answer: whatever it held is not trusted.
    ParseAnswer(complete ? line : std::string());
    // Has to follow ParseAnswer, which has just overwritten m_line; the fragment is kept masked,
    // for the response text only.
    if (!complete) {
        std::lock_guard<std::mutex> hold(m_lineLock);
        m_line = maskAnswerText(line);
    }
    m_progress = PayTermFinished;
    return 1;
}

void CPayTerminalLink::Disconnect() {
    m_exchange = 0;
    std::lock_guard<std::mutex> hold(m_socketLock);
    if (m_socket >= 0) {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_socket = -1;
    }
}

// Only shuts the socket down, which makes a call blocked on it return; closing is left to
// Disconnect. Were it closed here, the system could hand the same descriptor number to another
// file while the exchange's thread still used it.
void CPayTerminalLink::BreakOff() {
    m_exchange = 0;
    std::lock_guard<std::mutex> hold(m_socketLock);
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

void CPayTerminalLink::AddResult(const std::string& code) {
    if (static_cast<int>(m_results.size()) >= kMaxResults)
        return;
    PayTerminalResult r{};
    std::snprintf(r.codeText, sizeof r.codeText, "%s", code.c_str());
    r.codeNumber = code.empty() ? 11 : numberOf(code);
    r.kind = code == "00" ? 1 : code == "01" ? 2 : 0;
    // A later decline does not undo an earlier approval: the codes "00" and then "10" leave the
    // overall kind at 1.
    if (r.kind != 0)
        m_overallKind = r.kind;
    m_results.push_back(r);
}

void CPayTerminalLink::ParseAnswer(const std::string& answer) {
    ResetAnswer();
    const std::string line = answer.substr(0, kAnswerBuffer - 1);
    // Split at every FS; the text after the last one counts only when not empty.
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(kFS, start);
        if (end == std::string::npos) {
            // An empty answer still yields one empty field, which is what makes front() below
            // valid.
            if (start < line.size() || m_answerFields.empty())
                m_answerFields.push_back(line.substr(start, kMaxFieldText));
            break;
        }
        m_answerFields.push_back(line.substr(start, std::min<size_t>(end - start, kMaxFieldText)));
        start = end + 1;
    }
    const std::string& head = m_answerFields.front();
    if (head.size() >= 3 && head[2] == '1')
        m_multi = 1;
    AddResult(head.substr(0, 2));

    for (size_t i = 0; i < m_answerFields.size(); ++i) {
        const std::string& text = m_answerFields[i];
        int tag;
        std::string value;
        if (i == 0) {
            tag = numberOf(text.substr(0, 2));
            value = text.size() > 2 ? text.substr(2) : std::string();
        } else {
            tag = numberOf(text.substr(0, 3));
            value = text.size() > 3 ? text.substr(3) : std::string();
        }
        // With several transactions, the next result code arrives stuck to the end of the field
        // before tag 100. Take "400AB12001" followed by a tag-100 field: the stored value is cut
        // to "AB12", "00" opens a new result, and "1" becomes the value of that transaction's
        // first field. The length test keeps the one-character value of a plain head such as "001"
        // from being cut.
        if (m_multi && tag == 100 && !m_fieldList.empty()) {
            PayTerminalField& last = m_fieldList.back();
            const size_t n = std::strlen(last.value);
            if (n > 2 && std::isdigit(static_cast<unsigned char>(last.value[n - 3])) &&
                std::isdigit(static_cast<unsigned char>(last.value[n - 2])) &&
                std::isdigit(static_cast<unsigned char>(last.value[n - 1]))) {
                const std::string digits(last.value + n - 3, 3);
                last.value[n - 3] = '\0';
                AddResult(digits.substr(0, 2));
                if (static_cast<int>(m_fieldList.size()) < kMaxFields) {
                    PayTerminalField f{};
                    f.transaction = ResultCount() - 1;
                    f.tag = numberOf(digits.substr(0, 2));
                    f.value[0] = digits[2];
                    m_fieldList.push_back(f);
                }
            }
        }
        // The totals are taken before the kMaxFields test, so an amount counts even when the field
        // list is full. Two approvals of 1000 and 250 give m_approvedCents 1250; a declined
        // transaction's amount is left out. m_cardKind ends up as that of the last approved
        // transaction that names one.
        const int kind = m_results.back().kind;
        if (kind == 1 || kind == 2) {
            if (tag == 104)
                m_approvedCents += numberOf(value);
            if (tag == 300) {
                m_cardKind[0] = value.size() > 0 ? value[0] : '\0';
                m_cardKind[1] = value.size() > 1 ? value[1] : '\0';
            }
        }
        if (static_cast<int>(m_fieldList.size()) >= kMaxFields)
            continue;
        PayTerminalField f{};
        f.transaction = ResultCount() - 1;
        f.tag = tag;
        std::snprintf(f.value, sizeof f.value, "%s", value.c_str());
        m_fieldList.push_back(f);
    }
    // The card number is never kept in the clear, in the fields nor in the line.
    for (PayTerminalField& f : m_fieldList)
        if (f.tag == 302)
            std::snprintf(f.value, sizeof f.value, "%s", payterm_maskCard(f.value).c_str());
    for (std::string& text : m_answerFields)
        if (text.size() > 3 && text.compare(0, 3, "302") == 0)
            text = "302" + payterm_maskCard(text.substr(3));
    std::lock_guard<std::mutex> hold(m_lineLock);
    m_line = maskAnswerText(line);
}

int CPayTerminalLink::GetResultKind(int n) const {
    if (m_results.empty())
        return 0;
    if (n == -1)
        return m_overallKind;
    if (n < 0 || n >= ResultCount())
        return 0;
    return m_results[static_cast<size_t>(n)].kind;
}

// Without results the status text answers, such as "Terminal Offline or Busy". Here -1 means the
// last transaction, whereas GetResultKind(-1) gives the overall kind, so the two can speak of
// different transactions.
const char* CPayTerminalLink::GetResultText(int n) const {
    if (m_results.empty())
        return m_status;
    if (n == -1)
        n = ResultCount() - 1;
    if (n < 0 || n >= ResultCount())
        return m_status;
    return PayTerminalResponseText(static_cast<unsigned>(m_results[static_cast<size_t>(n)].codeNumber));
}

int CPayTerminalLink::FindField(int tag, int transaction) const {
    for (int i = 0; i < FieldCount(); ++i)
        if (m_fieldList[static_cast<size_t>(i)].tag == tag &&
            m_fieldList[static_cast<size_t>(i)].transaction == transaction)
            return i;
    return -1;
}

// The pointer leads into m_fieldValue and holds only until the next call; a missing field gives an
// empty string, not null.
const char* CPayTerminalLink::GetFieldValue(int tag, int transaction) {
    const int i = FindField(tag, transaction);
    m_fieldValue = i < 0 ? "" : m_fieldList[static_cast<size_t>(i)].value;
    return m_fieldValue.c_str();
}

char CPayTerminalLink::GetCardKind(int transaction) const {
    if (transaction == -1)
        return cardKindLetter(m_cardKind);
    const int i = FindField(300, transaction);
    return i < 0 ? 0 : cardKindLetter(m_fieldList[static_cast<size_t>(i)].value);
}

// A value of "1234" is 12.34. With -1 the sum covers approved transactions only; for a single
// transaction the amount is given whether approved or not, so check GetResultKind where that
// matters.
double CPayTerminalLink::GetApprovedAmount(int transaction) const {
    if (m_results.empty())
        return 0;
    if (transaction == -1)
        return m_approvedCents * 0.01;
    const int i = FindField(104, transaction);
    return i < 0 ? 0 : numberOf(m_fieldList[static_cast<size_t>(i)].value) * 0.01;
}

const char* CPayTerminalLink::GetAuthorization(int transaction) {
    if (transaction == -1)
        transaction = ResultCount() - 1;
    const int i = FindField(400, transaction);
    m_authorization = i < 0 ? "" : m_fieldList[static_cast<size_t>(i)].value;
    return m_authorization.c_str();
}

std::string CPayTerminalLink::PendingResponseText() const {
    std::string text;
    {
        std::lock_guard<std::mutex> hold(m_lineLock);
        text = m_line;
    }
    // The line may still be arriving and is not yet masked, so the copy taken under the lock is
    // masked here before it can reach a log.
    text = maskAnswerText(text);
    for (char& c : text) {
        if (c == kFS)
            c = '|';
        else if (c == kGS)
            c = '=';
    }
    if (text.size() > kLogText)
        text.resize(kLogText);
    return text;
}

const char* CPayTerminalLink::GetResponseText(int transaction) {
    std::string text;
    // m_line holds the whole answer, so with several transactions the text of one is put together
    // again from its fields: tag 0 with "1" and tag 104 with "1234" give "001|1041234".
    if (ResultCount() > 1 && transaction >= 0) {
        bool first = true;
        for (const PayTerminalField& f : m_fieldList) {
            if (f.transaction != transaction)
                continue;
            if (!first)
                text += '|';
            first = false;
            text += num_printf(f.tag <= 9 ? "%02d" : "%03d", f.tag);
            text += payterm_maskDigitRuns(f.value);
        }
    } else {
        std::lock_guard<std::mutex> hold(m_lineLock);
        text = m_line;
        for (char& c : text) {
            if (c == kFS)
                c = '|';
            else if (c == kGS)
                c = '=';
        }
    }
    if (text.size() > kLogText)
        text.resize(kLogText);
    m_responseText = text;
    return m_responseText.c_str();
}
