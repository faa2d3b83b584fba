#pragma once
// The link to a card payment terminal in semi-integrated mode: one TCP connection per request,
// the request texts, the answer line read byte by byte with its heartbeats and prompts, and the
// answer cut into transactions and tagged fields for the Payment Terminal window.
//
// One exchange runs at a time, on the window's worker thread. The other thread may set the
// cancel flag, read the exchange flag, the heartbeat count and the progress state, read the
// response text and break the connection off (BreakOff); nothing else is shared.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

struct PayTerminalResult {
    char codeText[8];
    int codeNumber;
    int kind; // 1 "00", 2 "01", else 0
};

struct PayTerminalField {
    int transaction; // index of the result the field belongs to
    int tag;
    char value[128];
};

// The limits of one exchange; tests shorten them.
struct PayTerminalTimings {
    int connectMs = 5000;
    int firstByteMs = 20000;
    int nextByteMs = 500;
};

// Progress states of an exchange.
enum PayTerminalProgress {
    PayTermIdle = 0,
    PayTermConnecting = 1,
    PayTermWaitConnect = 2,
    PayTermSent = 3,
    PayTermArriving = 4,
    PayTermReceived = 5,
    PayTermFinished = 6,
};

// The texts of the terminal's response codes; "Unknown" for any other number.
const char* PayTerminalResponseText(unsigned codeNumber);

// The card text as it may be kept: every character but the last four becomes '*'.
std::string payterm_maskCard(const std::string& card);
// A text as it may be logged: every run of 12 or more digits keeps only its last four.
std::string payterm_maskDigitRuns(const std::string& text);

class CPayTerminalLink {
public:
    static constexpr int kMaxResults = 100;
    static constexpr int kMaxFields = 1000;
    static constexpr int kMaxFieldText = 2047;
    static constexpr int kMaxValue = 127;
    static constexpr int kAnswerBuffer = 8096;
    // The longest customer, authorization, reference and card texts a request carries.
    static constexpr int kMaxCustomer = 15;
    static constexpr int kMaxRequestText = 25;

    CPayTerminalLink() = default;
    ~CPayTerminalLink();
    CPayTerminalLink(const CPayTerminalLink&) = delete;
    CPayTerminalLink& operator=(const CPayTerminalLink&) = delete;

    void SetTerminal(const char* address, int port);
    void SetTimings(const PayTerminalTimings& timings) { m_timings = timings; }
    const PayTerminalTimings& Timings() const { return m_timings; }

    int RequestSale(int refund, double amount, const char* invoice, const char* customer);
    int RequestVoid(double amount, const char* authorization, const char* reference, const char* card);
    int Exchange(const char* request, int answerPrompts);
    // Ends the exchange's use of the socket; called by the exchange itself.
    void Disconnect();
    // From the other thread: shuts the connection down so that a waiting receive returns at
    // once; the exchange then closes the socket itself.
    void BreakOff();

    int GetResultKind(int n) const;
    const char* GetResultText(int n) const;
    int FindField(int tag, int transaction) const;
    const char* GetFieldValue(int tag, int transaction);
    char GetCardKind(int transaction) const;
    double GetApprovedAmount(int transaction) const;
    const char* GetAuthorization(int transaction);
    const char* GetResponseText(int transaction);
    // The answer line as far as it has arrived, masked, for the other thread while the exchange
    // runs (FS shown as '|', GS as '=').
    std::string PendingResponseText() const;

    // The answer line as the terminal sent it, parsed; used by the exchange and by tests.
    void ParseAnswer(const std::string& line);

    // The request text of a sale or a void; empty when a text is refused (a control byte, or
    // longer than its field), with the status text saying so.
    std::string BuildSaleRequest(int refund, double amount, const char* customer);
    std::string BuildVoidRequest(double amount, const char* authorization, const char* reference,
                                 const char* card);

    int ResultCount() const { return static_cast<int>(m_results.size()); }
    const PayTerminalResult& Result(int n) const { return m_results[static_cast<size_t>(n)]; }
    int FieldCount() const { return static_cast<int>(m_fieldList.size()); }
    const PayTerminalField& Field(int n) const { return m_fieldList[static_cast<size_t>(n)]; }
    int OverallKind() const { return m_overallKind; }
    int MultiTransaction() const { return m_multi; }
    const char* StatusText() const { return m_status; }
    const std::vector<std::string>& AnswerFields() const { return m_answerFields; }

    // Shared with the other thread.
    std::atomic<int> m_progress{0};
    std::atomic<int> m_heartbeats{0};
    std::atomic<int> m_cancel{0};
    std::atomic<int> m_exchange{0};

private:
    void ResetAnswer();
    bool Connect();
    bool SendAll(const std::string& bytes);
    // Reads one line into the answer buffer; true when it ended with LF.
    bool ReadLine();
    void AddResult(const std::string& code);
    void SetStatus(const std::string& text);

    std::string m_address;
    int m_port = 0;
    PayTerminalTimings m_timings;

    std::vector<std::string> m_answerFields;
    int m_approvedCents = 0;
    char m_cardKind[3] = {};
    char m_status[257] = {};
    int m_multi = 0;
    std::vector<PayTerminalResult> m_results;
    int m_overallKind = 0;
    std::vector<PayTerminalField> m_fieldList;

    std::mutex m_socketLock; // the descriptor against BreakOff from the other thread
    int m_socket = -1;
    mutable std::mutex m_lineLock; // the answer line against the other thread's response text
    std::string m_line;

    std::string m_fieldValue;
    std::string m_authorization;
    std::string m_responseText;
};

// The library's one link, made when the library loads.
CPayTerminalLink& payTerminal_link();
