// Laboratory exports as they come: the names and units real exports give
// their columns, --columns for any other layout, and the refusal that says
// how to read a file whose strain or life cannot be told.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "measurement/header_columns.hpp"
#include "measurement/measurement_reader.hpp"
#include "support/process.hpp"

namespace enfit {
namespace {

struct Read {
  MeasurementTable table;
  int n = 0;
  MeasurementColumns columns;
};

Read ReadText(const std::string& content, const std::string& map = "") {
  ColumnMap columns;
  if (!map.empty()) {
    EXPECT_EQ(ParseColumnMap(map, columns), "") << map;
  }
  testing::TempDir dir;
  testing::WriteFile(dir.path() / "tests.dat", content);
  Read read;
  read.table = ReadMeasurementFile(std::fopen((dir.path() / "tests.dat").c_str(), "r"), "tests.dat",
                                   read.n, &read.columns, columns);
  return read;
}

std::string Refusal(const std::string& content, const std::string& map = "") {
  try {
    ReadText(content, map);
  } catch (const MeasurementFileError& e) {
    return e.what();
  }
  return "accepted";
}

// The tests every export below holds: strains, lives in cycles, a runout.
const char* const kPlain = "0.009 300\n0.004 5002\n0.0021 >2000000\n0.0021 61001\n";

void ExpectSameNumbers(const Read& read, const std::string& what) {
  static const Read plain = ReadText(kPlain);
  ASSERT_EQ(read.n, plain.n) << what;
  for (int k = 1; k <= plain.n; ++k) {
    EXPECT_EQ(read.table[k][1], plain.table[k][1]) << what << " row " << k;
    EXPECT_EQ(read.table[k][2], plain.table[k][2]) << what << " row " << k;
    EXPECT_EQ(read.table[k].runout, plain.table[k].runout) << what << " row " << k;
  }
}

// Headers taken from real exports (spreadsheets, test-system software, hand
// typed), each over the same four tests in its own units.
TEST(LabExports, RealHeadersReadToTheSameNumbers) {
  const char* const exports[] = {
      // Written before the names were extended, read as always.
      "strain_amplitude,cycles_to_failure\n0.009,300\n0.004,5002\n0.0021,>2000000\n0.0021,61001\n",
      "Strain amplitude [%],Cycles to failure\n0.9,300\n0.4,5002\n0.21,2000000+\n0.21,61001\n",
      "Specimen ID;Total strain amplitude [mm/mm];Cycles to Failure (Nf);Runout\n"
      "A1;0.009;300;No\nA2;0.004;5002;No\nA3;0.0021;2000000;Yes\nA4;0.0021;61001;No\n",
      "Specimen,Strain Amplitude (%),Reversals to failure,Stress amplitude [MPa],Status\n"
      "A1,0.900,600,420,failed\nA2,0.400,10004,380,failed\nA3,0.210,4000000,330,runout\n"
      "A4,0.210,122002,331,failed\n",
      "Sample,eps_a [-],2Nf,Max stress [MPa],Min stress [MPa],Mean stress [MPa],Comment\n"
      "1,0.009,600,420,-420,0,\n2,0.004,10004,380,-381,-0.5,ok\n"
      "3,0.0021,4000000+,330,-330,0,stopped\n4,0.0021,122002,331,-331,0,\n",
      "Life [cycles],Strain amplitude [ustrain]\n300,9000\n5002,4000\n>2000000,2100\n61001,2100\n",
      "Life [reversals];Strain amplitude [\xc2\xb5\xce\xb5]\n600;9000\n10004;4000\n"
      "4000000+;2100\n122002;2100\n",
      "N_f, Strain amplitude [microstrain], E [GPa], Elastic modulus note\n"
      "300, 9000, 205.1, a\n5002, 4000, 204, b\n>2000000, 2100, 206, c\n61001, 2100, 205, d\n",
      "Specimen   eps_a [%]   N   sigma_a [MPa]   E [GPa]\n"
      "A1 0.9 300 420 205\nA2 0.4 5002 380 204\nA3 0.21 >2000000 330 206\n"
      "A4 0.21 61001 331 205\n",
      "ID,Strain amplitude (mm/mm),Number of cycles to failure,Sa (ksi)\n"
      "A1,0.009,300,61\nA2,0.004,5002,55\nA3,0.0021,>2000000,48\nA4,0.0021,61001,48\n",
      "Test no.;Stress Amplitude [N/mm\xc2\xb2];Total Strain Amplitude [%];Nf\n"
      "1;420;0.9;300\n2;380;0.4;5002\n3;330;0.21;>2000000\n4;331;0.21;61001\n",
      "\xce\xb5"
      "a [%],N [cycles],\xcf\x83"
      "a [MPa]\n0.9,300,420\n0.4,5002,380\n"
      "0.21,>2000000,330\n0.21,61001,331\n",
      "EPS_A,NF,SIGMA_A [PSI],YOUNGS MODULUS [PSI]\n0.009,300,61000,29700000\n"
      "0.004,5002,55000,29600000\n0.0021,>2000000,48000,29800000\n0.0021,61001,48000,29700000\n",
      "Fatigue life (2Nf);Strain amp.;Remarks\n600;0.009;\n10004;0.004;\n4000000+;0.0021;runout\n"
      "122002;0.0021;\n",
      "Specimen name,Strain amplitude,Cycles,Modulus of elasticity [MPa],Runout flag\n"
      "A1,0.009,300,205000,0\nA2,0.004,5002,204000,0\nA3,0.0021,2000000,206000,1\n"
      "A4,0.0021,61001,205000,0\n",
      "Nf (cycles),Strain amplitude (-)\n300,0.009\n5002,0.004\n>2000000,0.0021\n61001,0.0021\n",
      "x,y\n0.009,300\n0.004,5002\n0.0021,>2000000\n0.0021,61001\n",
      // Exports of European labs: their languages' names and flags, decimal
      // commas in files separated by semicolons or tabs.
      "Probe;Dehnungsamplitude [%];Spannungsamplitude [MPa];E-Modul [GPa];Bruchlastspielzahl;"
      "Durchl\xc3\xa4ufer\nP1;0,900;420,5;205,1;300;nein\nP2;0,400;380;204;5002;nein\n"
      "P3;0,210;330;206;2000000;ja\nP4;0,210;331;205;61001;nein\n",
      "Probe\tDehnungsamplitude [%]\tLastwechsel\tDL\nP1\t0,9\t600\t\nP2\t0,4\t10004\t\n"
      "P3\t0,21\t4000000\tx\nP4\t0,21\t122002\t\n",
      "\xc3\x89prouvette;Amplitude de d\xc3\xa9"
      "formation [%];Nombre de cycles \xc3\xa0 la "
      "rupture;Amplitude de contrainte [MPa];Module d'Young [GPa];Non rompue\n"
      "E1;0,9;300;420;205;non\nE2;0,4;5002;380;204;non\nE3;0,21;2000000;330;206;oui\n"
      "E4;0,21;61001;331;205;non\n",
      "Probeta;Amplitud de deformaci\xc3\xb3n [%];Ciclos a la rotura;Runout\n"
      "1;0,9;300;no\n2;0,4;5002;no\n3;0,21;2000000;s\xc3\xad\n4;0,21;61001;no\n",
      "Provino;Ampiezza di deformazione [%];Cicli a rottura;Runout\n"
      "1;0,9;300;no\n2;0,4;5002;no\n3;0,21;2000000;s\xc3\xac\n4;0,21;61001;no\n",
      "Sample ID,Strain amplitude,Cycles to failure,Runout\nA1,0.009,300,\nA2,0.004,5002,\n"
      "A3,0.0021,2000000,R\nA4,0.0021,61001,\n",
      "Specimen No.\tStrain amplitude [%]\tCycles\nA1\t0.9\t300\nA2\t0.4\t5002\n"
      "A3\t0.21\t2000000 \tR\nA4\t0.21\t61001\n",
      // Pairs with the runout marked after the life, and a decimal comma
      // between tabs.
      "0.009 300\n0.004 5002\n0.0021 2000000 R\n0.0021 61001\n",
      "0.009 300\n0.004 5002\n0.0021 2000000 >\n0.0021 61001\n",
      "0.009 300 0.004 5002 0.0021 2000000R 0.0021 61001\n",
      "0,009\t300\n0,004\t5002\n0,0021\t>2000000\n0,0021\t61001\n",
      "eps_a;N\n0,009;300\n0,004;5002\n0,0021;2000000+\n0,0021;61001\n",
  };
  for (const char* content : exports) ExpectSameNumbers(ReadText(content), content);
}

// Units by their exact definitions: powers of ten move the decimal point in
// the text; ksi and psi are multiplied by 6.894757293168361 MPa per ksi
// (1 lbf = 4.4482216152605 N, 1 in = 25.4 mm); the conversion is listed.
TEST(LabExports, ConvertsUnitsAndSaysSo) {
  struct Case {
    const char* header;  // the stress and modulus columns' titles
    const char* values;  // a stress amplitude and a modulus in them
    double stress, modulus;
    std::vector<std::string> conversions;
  };
  const double ksi = 6.894757293168361;
  const Case cases[] = {
      {"sigma_a,E", "420,205000", 420, 205000, {}},
      {"sigma_a [MPa],E [N/mm^2]", "420,205000", 420, 205000, {}},
      {"sigma_a [N/mm2],E [GPa]",
       "420,205.1",
       420,
       205100,
       {"column 'E [GPa]' converted from GPa to MPa"}},
      {"sigma_a [GPa],E [GPa]",
       "0.42,205",
       420,
       205000,
       {"column 'sigma_a [GPa]' converted from GPa to MPa",
        "column 'E [GPa]' converted from GPa to MPa"}},
      {"sigma_a [ksi],E [ksi]",
       "61,29700",
       61 * ksi,
       29700 * ksi,
       {"column 'sigma_a [ksi]' converted from ksi to MPa (1 ksi = 6.894757293 MPa)",
        "column 'E [ksi]' converted from ksi to MPa (1 ksi = 6.894757293 MPa)"}},
      {"sigma_a [psi],E [psi]",
       "61000,29700000",
       61 * ksi,
       29700 * ksi,
       {"column 'sigma_a [psi]' converted from psi to MPa (1 psi = 0.006894757293 MPa)",
        "column 'E [psi]' converted from psi to MPa (1 psi = 0.006894757293 MPa)"}},
  };
  for (const Case& c : cases) {
    const Read read =
        ReadText(std::string("eps_a,N,") + c.header + "\n0.009,300," + c.values + "\n");
    EXPECT_EQ(read.columns.stressAmplitude[1], c.stress) << c.header;
    EXPECT_EQ(read.columns.modulus[1], c.modulus) << c.header;
    EXPECT_EQ(read.columns.conversions, c.conversions) << c.header;
  }
  // Strains and lives: the very doubles of the fraction and the cycles.
  const Read strains = ReadText("eps_a [%],2Nf\n0.9,600\n");
  EXPECT_EQ(strains.table[1][1], 0.009);
  EXPECT_EQ(strains.columns.conversions,
            (std::vector<std::string>{"column 'eps_a [%]' converted from percent to a fraction",
                                      "column '2Nf' converted from reversals to cycles (halved)"}));
  const Read micro = ReadText("eps_a [\xce\xbc\xce\xb5];N\n2100;300\n");
  EXPECT_EQ(micro.table[1][1], 0.0021);
  EXPECT_EQ(micro.columns.conversions,
            std::vector<std::string>{
                "column 'eps_a [\xce\xbc\xce\xb5]' converted from microstrain to a fraction"});
  // Max and min give the amplitude; the file says which columns.
  const Read extremes = ReadText("eps_a,N,Max stress [MPa],Min stress [MPa]\n0.009,300,400,-380\n");
  EXPECT_EQ(extremes.columns.stressAmplitude[1], 390);
  EXPECT_EQ(extremes.columns.conversions,
            std::vector<std::string>{"stress amplitude computed as (max - min)/2 from columns "
                                     "'Max stress [MPa]' and 'Min stress [MPa]'"});
}

TEST(LabExports, NotesAUnitTakenAsWritten) {
  const Read read = ReadText("eps_a,N,sigma_a [kgf/mm2]\n0.01,300,60\n");
  ASSERT_EQ(read.columns.unitsAsWritten.size(), 1u);
  EXPECT_EQ(read.columns.unitsAsWritten[0],
            "unit 'kgf/mm2' of column 'sigma_a [kgf/mm2]' is not one enfit converts; its values "
            "are taken as written");
  EXPECT_EQ(read.columns.stressAmplitude[1], 60.0);
  EXPECT_TRUE(read.columns.conversions.empty());
}

// --columns names any column by its number or its title; what it does not
// name is found by the header's names.
TEST(LabExports, ColumnsOptionReadsAnyLayout) {
  struct Case {
    const char* name;
    const char* content;
    const char* map;
  };
  const Case cases[] = {
      {"ByNumber",
       "a,b,c,d,e\nA1,x,0.009,y,300\nA2,x,0.004,y,5002\nA3,x,0.0021,y,>2000000\n"
       "A4,x,0.0021,y,61001\n",
       "strain=3,life=5"},
      {"ByTitle",
       "Probe;Dehnung [%];Bruch;Sa (MPa);Zustand\nA1;0.9;300;420;nein\n"
       "A2;0.4;5002;380;nein\nA3;0.21;2000000;330;durchlaeufer\nA4;0.21;61001;331;nein\n",
       "strain=2,life=Bruch,stress=\"Sa (MPa)\""},
      {"HeaderlessCsv",
       "A1,0.009,300,420\nA2,0.004,5002,380\nA3,0.0021,>2000000,330\n"
       "A4,0.0021,61001,331\n",
       "strain=2,life=3,stress=4,specimen=1"},
      {"HeaderlessWhiteSpace",
       "A1 0.009 300 420\nA2 0.004 5002 380\nA3 0.0021 >2000000 330\n"
       "A4 0.0021 61001 331\n",
       "specimen=1,strain=2,cycles=3"},
      {"ReversalsByTheTitle",
       "eps_a,Zyklen (2Nf),N\n0.009,600,1\n0.004,10004,1\n"
       "0.0021,4000000+,1\n0.0021,122002,1\n",
       "life=2"},
      {"ReversalsForced", "eps_a,count\n0.009,600\n0.004,10004\n0.0021,4000000+\n0.0021,122002\n",
       "reversals=count"},
      {"OverridesTheHeader",
       "eps_a,N,eps_a corrected\n0.1,9,0.009\n0.1,9,0.004\n"
       "0.1,9,0.0021\n0.1,9,0.0021\n",
       "strain=3"},
  };
  for (const Case& c : cases) {
    if (std::string(c.name) == "ByTitle") {
      // A German export: the flag column is not one enfit reads, so it stays out.
      const Read read = ReadText(c.content, c.map);
      EXPECT_EQ(read.columns.stressAmplitude[4], 331.0);
      EXPECT_EQ(read.table[1][1], 0.009);
      continue;
    }
    if (std::string(c.name) == "OverridesTheHeader") {
      const Read read = ReadText(c.content, c.map);
      EXPECT_EQ(read.table[2][1], 0.004) << c.name;
      EXPECT_EQ(read.table[2][2], 9.0) << c.name;
      continue;
    }
    ExpectSameNumbers(ReadText(c.content, c.map), c.name);
  }
}

TEST(LabExports, ReadsTheColumnsOption) {
  struct Case {
    const char* text;
    const char* problem;  // empty: accepted
  };
  const Case cases[] = {
      {"strain=3,life=5,stress=\"Sa (MPa)\",runout=Status", ""},
      {"strain=1, life = Nf ,E=4", ""},
      {"stress=Sa (MPa),strain=2,cycles=1", ""},
      {"strain",
       "'strain' is not QUANTITY=COLUMN (quantities: strain, life, cycles, reversals, "
       "stress, modulus, runout, specimen)"},
      {"temperature=3", "'temperature' is not a quantity enfit reads"},
      {"strain=0", "'strain=0': columns are numbered from 1"},
      {"strain=1,life=2,cycles=3", "'life=2' and 'cycles=3' name the same quantity"},
      {"strain=", "'strain=' names no column"},
      {"stress=\"Sa (MPa),strain=1", "the quote after 'stress=' is not closed"},
  };
  for (const Case& c : cases) {
    ColumnMap map;
    const std::string problem = ParseColumnMap(c.text, map);
    if (std::string(c.problem).empty()) {
      EXPECT_EQ(problem, "") << c.text;
    } else {
      EXPECT_EQ(problem.find(c.problem), 0u) << c.text << ": " << problem;
    }
  }
  ColumnMap map;
  ASSERT_EQ(ParseColumnMap("strain=3,stress=\"Sa (MPa)\"", map), "");
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map[0].index, 3);
  EXPECT_EQ(map[1].title, "Sa (MPa)");
}

struct RefusalCase {
  const char* name;
  const char* content;
  const char* map;
  const char* message;  // the end of the one-line refusal
};

class ExportRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ExportRefusals, SayHowToReadTheFile) {
  const std::string message = Refusal(GetParam().content, GetParam().map);
  const std::string expected = GetParam().message;
  ASSERT_GE(message.size(), expected.size()) << message;
  EXPECT_EQ(message.substr(message.size() - expected.size()), expected) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ExportRefusals,
    ::testing::Values(
        RefusalCase{"StrainNotTold", "Probe;Dehnung;Bruch;Temp\nA1;0.009;300;20\n", "",
                    "line 1: the header 'Probe;Dehnung;Bruch;Temp' names no life column (N, Nf, "
                    "cycles, cycles to failure or life in cycles; 2N, 2Nf or reversals in "
                    "reversals). Its columns: 1 'Probe', 2 'Dehnung', 3 'Bruch', 4 'Temp'; name "
                    "them with --columns strain=Dehnung,life=Bruch."},
        RefusalCase{"LifeNotTold", "Specimen,Strain amplitude [%],Schwingspiele\nA1,0.9,300\n", "",
                    "Its columns: 1 'Specimen', 2 'Strain amplitude [%]', 3 "
                    "'Schwingspiele'; name them with --columns 'strain=Strain amplitude "
                    "[%],life=Schwingspiele'."},
        // The strain in percent is not taken for a life, nor a stress: the
        // life is the column of the largest number without a unit.
        RefusalCase{"PercentStrainAboveOne",
                    "Probe;Dehnung [%];Sa [MPa];Temp [C];Schwingspiele\nP1;1,200;420;20;3000\n", "",
                    "name them with --columns 'strain=Dehnung [%],life=Schwingspiele'."},
        RefusalCase{"NoLifeToPropose", "Probe;Dehnung;Temp [C]\nP1;0,012;20\n", "",
                    "the first record has no pair of columns that can be a strain amplitude (a "
                    "fraction below 1, or a percent) and a life (cycles, 1 or more): check the "
                    "export, then name the strain and life columns with --columns, by title or "
                    "number."},
        RefusalCase{"NothingToGuess", "Probe;Dehnung;Bruch\n", "",
                    "Its columns: 1 'Probe', 2 'Dehnung', 3 'Bruch'; and no record follows the "
                    "header."},
        RefusalCase{"ColumnPastTheLast", "eps_a,N,x\n0.01,300,1\n", "strain=1,life=9",
                    "line 1: the header 'eps_a,N,x' has 3 columns; --columns life=9 names none "
                    "of them."},
        RefusalCase{"TitleNotThere", "eps_a,N,x\n0.01,300,1\n", "stress=Sa",
                    "line 1: the header 'eps_a,N,x' names no column 'Sa' (--columns stress=Sa)."},
        RefusalCase{"TitleWithoutHeader", "0.01,300,1\n", "strain=1,life=N",
                    "line 1: --columns life=N names a column by its title, and the file has no "
                    "header; number it instead."},
        RefusalCase{"OneColumnTwice", "eps_a,N,x\n0.01,300,1\n", "strain=1,stress=eps_a",
                    "has one column for two choices of --columns (strain=1 and stress=eps_a)."},
        RefusalCase{
            "CommaFileWithDecimalCommas", "eps_a,N\n0,009,300\n", "",
            "line 2: 3 fields where two are expected, eps_a and N separated by one ','; "
            "if its numbers have decimal commas, export the file with ';' or tabs between the "
            "fields, and it reads as it is."},
        RefusalCase{"HeaderlessFieldMissing", "0.01 300 400\n0.02 500\n", "strain=1,life=2",
                    "line 2: 2 fields where 3 are expected, as many as the first record has."},
        RefusalCase{"ThreeFieldsWithoutHeader", "A1,0.009,300\n", "",
                    "line 1: 3 fields where two are expected, eps_a and N separated by one ','; "
                    "to read other columns, name them with --columns, e.g. --columns "
                    "strain=2,life=3."},
        RefusalCase{"MaxNotAboveMin", "eps_a;N;smax;smin\n0.01;300;-400;400\n", "",
                    "line 2: maximum stress '-400' is not above the minimum stress '400'."},
        RefusalCase{"MaxNotAboveMinBesideAmplitude",
                    "eps_a;N;sigma_a;smax;smin\n0.01;300;400;-400;400\n", "",
                    "line 2: maximum stress '-400' is not above the minimum stress '400'."},
        RefusalCase{"MeanStressNotANumber", "eps_a,N,sigma_a,sigma_m\n0.01,300,400,n/a\n", "",
                    "line 2, column 'sigma_m': mean stress 'n/a' is not a finite number."}),
    [](const auto& info) { return std::string(info.param.name); });

// The peak stresses of a cycle, which give the stress ratio R of each test
// for the mean-stress models: from max and min columns (also beside an
// amplitude), or from a mean stress beside the amplitude; in the unit of the
// other stresses. Without such columns there are none.
TEST(LabExports, ReadsThePeakStressesOfEachTest) {
  struct Case {
    const char* content;
    std::vector<double> max, min;  // rows 1..n; empty: no peak stresses
  };
  const double ksi = 6.894757293168361;
  const Case cases[] = {
      {"eps_a,N,smax,smin\n0.009,300,400,-380\n0.004,5000,500,0\n", {0, 400, 500}, {0, -380, 0}},
      {"eps_a,N,sigma_a,Max stress,Min stress,Mean stress\n0.009,300,390,400,-380,99\n",
       {0, 400},
       {0, -380}},
      {"eps_a,N,sigma_a [MPa],sigma_m [MPa]\n0.009,300,400,0\n0.004,5000,300,150\n",
       {0, 400, 450},
       {0, -400, -150}},
      {"eps_a,N,sigma_a [ksi],Mean stress [ksi]\n0.009,300,40,-10\n",
       {0, 30 * ksi},
       {0, -50 * ksi}},
      {"eps_a,N,Mean stress [MPa]\n0.009,300,50\n", {}, {}},  // no amplitude: read past
      {"eps_a,N,sigma_a\n0.009,300,400\n", {}, {}},
  };
  for (const Case& c : cases) {
    const Read read = ReadText(c.content);
    ASSERT_EQ(read.columns.maxStress.size(), c.max.size()) << c.content;
    ASSERT_EQ(read.columns.minStress.size(), c.min.size()) << c.content;
    for (std::size_t k = 1; k < c.max.size(); ++k) {
      EXPECT_DOUBLE_EQ(read.columns.maxStress[k], c.max[k]) << c.content << " row " << k;
      EXPECT_DOUBLE_EQ(read.columns.minStress[k], c.min[k]) << c.content << " row " << k;
    }
    EXPECT_EQ(read.columns.HasMeanStress(), !c.max.empty()) << c.content;
  }
}

// A header of two columns that names neither quantity was skipped before
// the columns had names: it still reads as eps_a and N, and says so.
TEST(LabExports, TwoUnnamedColumnsReadAsBefore) {
  const Read read = ReadText("Dehnung,Bruch\n0.01,300\n0.02,500\n");
  ASSERT_EQ(read.n, 2);
  EXPECT_EQ(read.table[2][1], 0.02);
  EXPECT_EQ(read.table[2][2], 500.0);
  ASSERT_EQ(read.columns.notes.size(), 1u);
  EXPECT_EQ(read.columns.notes[0],
            "Note: measurement file tests.dat: the header 'Dehnung,Bruch' does not name the "
            "strain amplitude and the life; its two columns are read as eps_a and N (--columns "
            "names them otherwise)");
  // One that names another quantity is not taken for strain and life.
  EXPECT_NE(Refusal("eps_a,sigma_a\n0.01,300\n").find("names no life column"), std::string::npos);
}

}  // namespace
}  // namespace enfit
