#pragma once
// The viewer's print: the print file handed to the printer combo, made from the shown file (a
// copy in the user's private folder, with the PCL compressed-pitch escape in front when asked)
// or, without a file, from the preview's pages.

#include "viewercontrolfile.h"

#include <functional>
#include <string>
#include <vector>

// Hands the print file (its name, its path, the job's title) to a destination; 1 when delivered.
using ViewerDeliver = std::function<int(const std::string& name, const std::string& path, const std::string& title)>;

// Builds the print file and delivers it; false when it could not be made or delivered.
bool viewer_print(const ViewerOptions& options, const std::string& file, const std::vector<std::string>& pages,
                  const ViewerDeliver& deliver);
