// Files with a header naming their columns: names and units as labs write
// them, lives in reversals, runout flags, stress amplitudes, the specimens'
// moduli and names, and every refusal naming the line and the column.
#include "measurement/header_columns.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "measurement/measurement_reader.hpp"
#include "support/process.hpp"

namespace enfit {
namespace {

struct Read {
  MeasurementTable table;
  int n = 0;
  MeasurementColumns columns;
};

Read ReadText(const std::string& content) {
  testing::TempDir dir;
  testing::WriteFile(dir.path() / "tests.dat", content);
  Read read;
  read.table = ReadMeasurementFile(std::fopen((dir.path() / "tests.dat").c_str(), "r"), "tests.dat",
                                   read.n, &read.columns);
  return read;
}

std::string Refusal(const std::string& content) {
  try {
    ReadText(content);
  } catch (const MeasurementFileError& e) {
    return e.what();
  }
  return "accepted";
}

// The same strain and life numbers in every layout give the same table, bit
// for bit: percent strains, lives in reversals, a flag column, other columns.
TEST(HeaderColumns, AnExportReadsAsThePlainPairs) {
  const Read plain = ReadText("0.009 300\n0.004 5002\n0.0021 >2000000\n0.0021 61001\n");
  const char* const exports[] = {
      "Specimen;Strain Amplitude [%];2Nf;Stress amplitude (MPa);E [GPa];Status;Temp\n"
      "A1;0.900;600;420.5;205.1;failed;20\n"
      "A2;0.4;10004;380;-;FAILED;20\n"
      "A3;0.21;4000000;330.2;204.9;Runout;21\n"
      "A4;2.1e-1;122002;331;;failed;20\n",
      "eps_a[%] N sigma_a runout\n0.9 300 420 no\n0.40 5002 380 0\n"
      "0.210 2000000 330 yes\n21e-2 61001 331 false\n",
      "# exported\nid, sa [MPa], eps_a [mm/mm], cycles\nA1, 420, 0.009, 300\n"
      "A2, 380, 0.004, 5002\nA3, 330, 0.0021, >2000000\nA4, 331, 0.0021, 61001\n",
      "eps_a [%]  2N [reversals]  sigma_a [MPa]\n0.9 600 420\n0.4 10004 380\n"
      "0.21 4000000+ 330\n0.21 122002 331\n",
  };
  for (const char* content : exports) {
    const Read read = ReadText(content);
    ASSERT_EQ(read.n, plain.n) << content;
    for (int k = 1; k <= plain.n; ++k) {
      EXPECT_EQ(read.table[k][1], plain.table[k][1]) << content << " row " << k;
      EXPECT_EQ(read.table[k][2], plain.table[k][2]) << content << " row " << k;
      EXPECT_EQ(read.table[k].runout, plain.table[k].runout) << content << " row " << k;
    }
    EXPECT_TRUE(read.columns.HasStress()) << content;
  }
}

TEST(HeaderColumns, ReadsStressModulusNamesAndNotesOnce) {
  const Read read = ReadText(
      "Specimen;Strain Amplitude [%];2Nf;Stress amplitude (MPa);E [GPa];Status;Temp;R\n"
      "A1;0.900;600;420.5;205.1;failed;20;-1\n"
      "A2;0.4;10004;380;-;failed;20;-1\n"
      "A3;0.21;4000000;330.2;;Runout;21;-1\n");
  ASSERT_EQ(read.n, 3);
  const MeasurementColumns& c = read.columns;
  EXPECT_TRUE(c.lifeInReversals);
  EXPECT_TRUE(c.strainInPercent);
  EXPECT_EQ(c.stressAmplitude, (std::vector<double>{0, 420.5, 380, 330.2}));
  ASSERT_EQ(c.modulus.size(), 4u);
  EXPECT_EQ(c.modulus[1], 205100.0);  // the decimal point moved, not multiplied
  EXPECT_TRUE(std::isnan(c.modulus[2]));
  EXPECT_TRUE(std::isnan(c.modulus[3]));
  EXPECT_EQ(c.specimen, (std::vector<std::string>{"", "A1", "A2", "A3"}));
  EXPECT_EQ(read.table[3][2], 2000000.0);
  EXPECT_TRUE(read.table[3].runout);
  ASSERT_EQ(c.notes.size(), 1u);
  EXPECT_EQ(c.notes[0], "Note: measurement file tests.dat: columns 'Temp', 'R' are not used");
}

// A header of strain and life alone, in this order, reads as no header: no
// stress column, nothing noted.
TEST(HeaderColumns, StrainAndLifeAloneReadAsBefore) {
  for (const char* content : {"eps_a N\n0.01 300 0.02 500\n", "EPS_A;Nf\n0.01;300\n0.02;500\n",
                              "strain amplitude , cycles\n0.01,300\n0.02,500\n"}) {
    const Read read = ReadText(content);
    ASSERT_EQ(read.n, 2) << content;
    EXPECT_EQ(read.table[2][1], 0.02);
    EXPECT_FALSE(read.columns.HasStress());
    EXPECT_TRUE(read.columns.notes.empty());
  }
}

struct RefusalCase {
  const char* name;
  const char* content;
  const char* message;  // part of the one-line refusal
};

class HeaderRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(HeaderRefusals, NamesTheLineAndTheColumn) {
  const std::string message = Refusal(GetParam().content);
  EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HeaderRefusals,
    ::testing::Values(
        RefusalCase{"CyclesAndReversals", "eps_a;N;2N\n0.01;300;600\n",
                    "tests.dat, line 1: the header 'eps_a;N;2N' names the life both in cycles "
                    "('N') and in reversals ('2N'); keep one of them."},
        RefusalCase{"NoLife", "eps_a sigma_a\n0.01 300\n",
                    "line 1: the header 'eps_a sigma_a' names no life column"},
        RefusalCase{"NoStrain", "strain cycles\n0.01 300\n",
                    "line 1: the header 'strain cycles' names no strain amplitude column"},
        RefusalCase{"NameTwice", "eps_a,N,Eps_A\n0.01,300,0.01\n",
                    "line 1: the header 'eps_a,N,Eps_A' names the column 'eps_a' twice"},
        RefusalCase{"QuantityTwice", "eps_a,N,ea\n0.01,300,0.01\n",
                    "names the strain amplitude twice ('eps_a' and 'ea')"},
        RefusalCase{"FlagAndMark", "eps_a;N;runout\n0.01;300;no\n0.002;>2e6;yes\n",
                    "line 3, column 'N': life '>2e6' carries a runout mark and the column "
                    "'runout' flags runouts; mark each runout in one place."},
        RefusalCase{"FlagOutsideTheList", "eps_a;N;status\n0.01;300;maybe\n",
                    "line 2, column 'status': runout flag 'maybe' is not one enfit reads; "
                    "runouts: yes, ja, oui, s\xc3\xad/s\xc3\xac, 1, true"},
        RefusalCase{"MissingStress", "eps_a;N;sigma_a\n0.01;300;400\n0.02;200;\n",
                    "line 3, column 'sigma_a': stress amplitude '' is not a number."},
        RefusalCase{"NegativeStress", "eps_a N sigma_a\n0.01 300 -400\n",
                    "line 2, column 'sigma_a': stress amplitude '-400' is not a positive finite"},
        RefusalCase{"PercentNotDecimal", "eps_a [%] N\n0x1p-2 300\n",
                    "line 2, column 'eps_a [%]': strain amplitude '0x1p-2' is not a positive "
                    "finite decimal number in the column's unit."},
        RefusalCase{"StrainWord", "N eps_a\n300 abc\n",
                    "line 2, column 'eps_a': strain amplitude 'abc' is not a number."},
        RefusalCase{"FieldCount", "eps_a N sigma_a\n0.01 300\n",
                    "line 2: 2 fields where 3 are expected, one per column of the header."},
        RefusalCase{"ModulusWord", "eps_a;N;E\n0.01;300;GPa\n",
                    "line 2, column 'E': modulus 'GPa' is not a number."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderColumns, ShiftsTheDecimalPointInTheText) {
  struct Case {
    const char* token;
    int places;
    const char* shifted;  // nullptr: not a plain decimal number
  };
  const Case cases[] = {
      {"0.900", -2, "0.900e-2"}, {"9e-1", -2, "9e-3"},  {"+1.5E+2", -2, "+1.5e0"},
      {"205.1", 3, "205.1e3"},   {".5", 3, ".5e3"},     {"0x1p3", -2, nullptr},
      {"inf", -2, nullptr},      {"1e", -2, nullptr},   {".", -2, nullptr},
      {"1.2.3", -2, nullptr},    {"-7.", -2, "-7.e-2"},
  };
  for (const Case& c : cases) {
    std::string shifted;
    const bool ok = ShiftDecimalPoint(c.token, c.places, shifted);
    EXPECT_EQ(ok, c.shifted != nullptr) << c.token;
    if (ok) {
      EXPECT_EQ(shifted, c.shifted) << c.token;
    }
  }
  // Percent strains give the very doubles the fractions give.
  const std::pair<const char*, const char*> same[] = {{"0.900", "0.009"},   {"0.123", "0.00123"},
                                                      {"1.1", "0.011"},     {"0.21", "0.0021"},
                                                      {"2.5e-1", "0.0025"}, {"0.3", "0.003"}};
  for (const auto& [percent, fraction] : same) {
    std::string shifted;
    ASSERT_TRUE(ShiftDecimalPoint(percent, -2, shifted));
    EXPECT_EQ(std::strtod(shifted.c_str(), nullptr), std::strtod(fraction, nullptr)) << percent;
  }
  EXPECT_EQ(ReadText("eps_a [%] N\n0.900 300\n").table[1][1], 0.009);
  EXPECT_EQ(ReadText("eps_a [%] N\n0.21 300\n").table[1][1], 0.0021);
}

TEST(HeaderColumns, ReadsEveryRunoutFlag) {
  for (const char* yes : {"yes",
                          "YES",
                          "1",
                          "true",
                          "True",
                          "runout",
                          "RunOut",
                          "run-out",
                          "ja",
                          "Ja",
                          "oui",
                          "s\xc3\xad",
                          "s\xc3\xac",
                          "si",
                          "x",
                          "X",
                          "r",
                          "R",
                          "DL",
                          "Durchl\xc3\xa4ufer",
                          "durchlaeufer",
                          "wahr",
                          "vrai"}) {
    bool runout = false;
    EXPECT_TRUE(ReadRunoutFlag(yes, runout)) << yes;
    EXPECT_TRUE(runout) << yes;
  }
  for (const char* no : {"no", "No", "0", "false", "FALSE", "failed", "Failed", "nein", "NEIN",
                         "non", "", " ", "-", "Bruch", "rupture", "rotura", "rottura"}) {
    bool runout = true;
    EXPECT_TRUE(ReadRunoutFlag(no, runout)) << no;
    EXPECT_FALSE(runout) << no;
  }
  for (const char* other : {"2", "maybe", "?", "yes please", "--"}) {
    bool runout = false;
    EXPECT_FALSE(ReadRunoutFlag(other, runout)) << other;
  }
}

}  // namespace
}  // namespace enfit
