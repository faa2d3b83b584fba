#pragma once
// The inventory folder of the suite's inventory client 01 for the service-work tests.

#include <filesystem>

// Service orders 0000122 (line 1005), 0000123 (status 'I', type 'R', customer 00042, package
// 000000000PKG001 whose primary component is an Acme X200), 0000124 (complete, type 'W'), 0000125
// (line 1001) and 0000126 (line 1000); cost designations 00001 (an employee) and 00002 (not).
// Leaves no kit instance running. The address of 0000123's record.
long inventoryFixture_write(const std::filesystem::path& inv);
