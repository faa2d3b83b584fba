#pragma once
// One payment calculated from key=value lines, as the paycalc tool reads it: the tables of the
// province, year and edition month are loaded, a work record is built the way the pay run builds
// one (the employee's fields, year to date and a one-line time sheet) and calculated by the
// calculation frame.

#include <iosfwd>
#include <string>

struct OnePaymentInput {
    std::string province; // two-letter code
    int year = 0;
    int month = 0; // pay month; picks the edition of the tables
    int periods = 0;
    double gross = 0; // regular earnings of the period
    double bonus = 0; // a bonus is a payment of its own: gross 0
    double taxableBenefits = 0;
    double federalClaim = 0;
    double provincialClaim = 0;
    double rrsp = 0; // registered retirement savings or pension plan, per period
    double unionDues = 0;
    double ytdPensionable = 0;
    double ytdCpp = 0; // first contribution, base and enhanced
    double ytdCpp2 = 0;
    double ytdInsurable = 0;
    double ytdEi = 0;
    // Gross paid this year before this payment: the bonus method averages a bonus over it.
    double ytdGross = 0;
    int cppExempt = 0;
    int eiExempt = 0;
};

struct OnePaymentResult {
    double cpp = 0; // first contribution, base and enhanced
    double cpp2 = 0;
    double ei = 0;
    double federalTax = 0;
    double provincialTax = 0;
    double net = 0;
};

// Reads the key=value lines (blank lines and lines starting with '#' are skipped). False with
// the reason when a key is unknown or given twice, or a value is not what the key takes.
bool onepayment_parse(std::istream& in, OnePaymentInput* input, std::string* error);
// Calculates the payment. False with the texts of the engine's messages when it refused it.
bool onepayment_compute(const OnePaymentInput& input, OnePaymentResult* result, std::string* error);
// The results as key=value lines with two decimals.
std::string onepayment_format(const OnePaymentResult& result);

// The whole tool: 0 when calculated, 2 for bad input, 1 when the engine refused the payment.
int onepayment_main(std::istream& in, std::ostream& out, std::ostream& err);
