#pragma once
// The provincial surtaxes, premiums, levies and reductions that the provincial tax step runs
// after it has computed the basic provincial tax T4. Each leaves its result in V1 (a surtax),
// V2 (the Ontario Health Premium or the Newfoundland and Labrador levy) or S (a reduction) of
// the work record, with the constants of the loaded edition.

struct WorkRecord;

void prov_ontarioSurtaxPremium(WorkRecord* w, double A);
// Runs after the Ontario surtax, whose V1 it reduces together with T4.
void prov_ontarioReduction(WorkRecord* w);
void prov_bcReduction(WorkRecord* w);
void prov_peiSurtax(WorkRecord* w);
void prov_yukonSurtax(WorkRecord* w);
void prov_nlLevy(WorkRecord* w, double A);
// Nova Scotia's supplement to the basic amount for an annual income A (the 2018 formula).
double prov_nsBasicSupplement(double A);
