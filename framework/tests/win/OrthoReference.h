#pragma once
// The reference table of PROJ's orthographic projection (data/ortho-reference.csv, written by
// data/make_ortho_reference.py): for random centres, where each point lands on the unit sphere's
// unturned view, NaN on the far side. Angles in degrees.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct OrthoReferenceRow {
    double centerLat, centerLon, rotation, lat, lon, x, y;
};

// Empty when the table cannot be read.
inline std::vector<OrthoReferenceRow> ReadOrthoReference() {
    std::ifstream in(std::string(LUM_TEST_DATA_DIR) + "/ortho-reference.csv");
    std::vector<OrthoReferenceRow> rows;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        OrthoReferenceRow r{};
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream fields(line);
        std::string x, y;
        fields >> r.centerLat >> r.centerLon >> r.rotation >> r.lat >> r.lon >> x >> y;
        r.x = x == "nan" ? std::nan("") : std::stod(x);
        r.y = y == "nan" ? std::nan("") : std::stod(y);
        rows.push_back(r);
    }
    return rows;
}
