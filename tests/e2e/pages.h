// Packages for the end-to-end tests: small payload trees behind either a
// one-page support package or the sample's own pages.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "e2e.h"

namespace pages {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Package {
    std::string name;
    std::vector<e2e::File> files;
};

// A header of "E2E App" 2.0 titled "E2E Setup" with path C:\APPS\E2E; `fields`
// adds or replaces header fields. Package 0 is `support` (a folder's OS/2
// path), packages 1... are written below the system's temporary folder.
std::string build(const e2e::System& sys, const std::string& name, const Fields& fields, const std::string& support,
                  const std::vector<Package>& packages);

// The sample's pages (welcome, licence, directory, selection, copying, done).
std::string sample_support();

// A support package of one welcome.cmd and one package "One" with ONE.TXT.
std::string tiny(const e2e::System& sys, const std::string& name, const std::string& welcome);

// A welcome.cmd that shows the copying page and starts the run at once with
// whatever is selected (`before` runs first), ending with "exit".
std::string run_page(const std::string& before);

// The scripted user's lines that walk the sample's pages to the package
// selection, with `dir` typed as the directory when it is not empty.
std::string to_selection(const std::string& title, const std::string& proposed, const std::string& dir = "");

}  // namespace pages
