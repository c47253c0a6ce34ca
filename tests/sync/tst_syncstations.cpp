// Several stations as a shop breaks them: a computer replaced or named like another, a time file
// rewritten while not connected, punches of one minute at two stations, a hand-made row, a
// frozen server, two heads, and what each command may show.
#include "data/CorrectionLog.h"
#include "data/Environment.h"
#include "sync/LastAction.h"
#include "sync/StationConfig.h"
#include "sync/StationLink.h"
#include "sync/StationSync.h"
#include "sync/SyncDatabase.h"
#include "sync/SyncFixture.h"
#include "testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QStringList Week{QStringLiteral("multiple"), QStringLiteral("--from"),
                       QStringLiteral("2008-03-10"), QStringLiteral("--to"),
                       QStringLiteral("2008-03-16")};

QString ServerControl()
{
    return qEnvironmentVariable("HORODEX_PG_CTL");
}

void Freeze(bool frozen)
{
    QProcess::execute(ServerControl(),
                      {frozen ? QStringLiteral("--freeze") : QStringLiteral("--thaw")});
}

// A station of one employee on the shop's database.
void MakeStation(const DataFolder& folder, const QString& uri, const QString& name,
                 const QString& role, const QString& employee = QStringLiteral("Kim"))
{
    folder.writeStation(uri, name, role);
    folder.writeEmployees({sampleEmployee(employee)});
    folder.writeDefaultOptions();
}

// The lines the server counts, in the order of their file.
QList<QByteArray> LiveLines(const QString& uri)
{
    return ServerLines(uri, QStringLiteral("SELECT line FROM horodex_punch WHERE NOT removed "
                                           "ORDER BY origin, byte_offset"));
}

// The head station "Office", whose two punches of Kim's are on the server and reported from.
void ReportedHeadOfKim(const DataFolder& office, const QString& uri)
{
    MakeStation(office, uri, QStringLiteral("Office"), QStringLiteral("head"));
    office.write(QStringLiteral("Kim.txt"), KimPunches(0, 2));
    QCOMPARE(office.sync().exitCode, 0);
    QCOMPARE(office.report(Week).exitCode, 0);
}

QByteArray Lines(std::initializer_list<QByteArray> lines)
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line;
    return bytes;
}

} // namespace

class TestSyncStations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replacedComputer_sameStationName_losesNothing();
    void twoLiveComputers_oneName_bothKeptAndEachNamesTheOther();
    void copiedStationRecord_eachComputersLinesStoredOnce();
    void restoredFromOlderBackup_sendsOnlyWhatTheServerLacks_data();
    void restoredFromOlderBackup_sendsOnlyWhatTheServerLacks();
    void rewrittenAfterHeadCorrection_keepsItAndWhenLinesWereReceived();
    void stationsRewritingAtOnce_recordOfCorrectionsStaysIntact();
    void exchangeRunning_secondOnSameFolderWaitsAndStoresNothing();
    void rewrittenWhileNotConnected_serverEqualsTheFile_data();
    void rewrittenWhileNotConnected_serverEqualsTheFile();
    void sameMinuteAtTwoStations_theLineReceivedLastDecides();
    void waitingPunch_isTheNewestOfItsMinute();
    void rowThatIsNoPunchLine_isNamedAndTheReportRefused();
    void rowOfADateThatCannotBe_isNamedAndTheReportRefused_data();
    void rowOfADateThatCannotBe_isNamedAndTheReportRefused();
    void frozenServer_roundGivesUp_andTheLinkEndsAtOnce();
    void frozenServer_lastActionComesFromTheFileWithinItsLimit();
    void frozenServer_connectLimitOfNone_stillGivesUp();
    void secondHead_isRefused_untilItTakesOverOnPurpose();
    void whoIsIn_command_seesEveryStation();
    void databaseAlone_takesTheHeadsEmployeesAndSettings();
    void fileThatCannotBeSent_onceExitsOne();
    void timeFileOfEmployeeOffTheList_isSentAndNoOtherFileIs();
    void password_neverShown_data();
    void password_neverShown();
    void serverErrors_oneLineWithoutTheStatement_data();
    void serverErrors_oneLineWithoutTheStatement();
    void droppedTable_messageHoldsNoStatement();
};

void TestSyncStations::replacedComputer_sameStationName_losesNothing()
{
    REQUIRE_TEST_SERVER();
    const QString uri = FreshDatabaseUri();
    DataFolder old, replacement;
    MakeStation(old, uri, QStringLiteral("Front door"), QStringLiteral("punch"));
    old.write(QStringLiteral("Kim.txt"), KimPunches(0, 6));
    QCOMPARE(old.sync().exitCode, 0);
    // The old computer is gone; the new one is set up with the same station.ini.
    ServerExec(uri, QStringLiteral("UPDATE horodex_station SET last_contact = now() - "
                                   "interval '1 hour'"));
    MakeStation(replacement, uri, QStringLiteral("Front door"), QStringLiteral("punch"));
    replacement.write(QStringLiteral("Kim.txt"), KimPunches(6, 4));
    const ProgramRun run = replacement.sync();
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.out.contains("sent 4 waiting 0"), run.out.constData());
    QCOMPARE(LiveLines(uri).size(), 10);
    QCOMPARE(ServerLines(uri, QStringLiteral("SELECT string_agg(line, ''::bytea ORDER BY "
                                             "moment_key) FROM horodex_punch")),
             QList<QByteArray>{KimPunches(0, 10)});
}

void TestSyncStations::twoLiveComputers_oneName_bothKeptAndEachNamesTheOther()
{
    REQUIRE_TEST_SERVER();
    const QString uri = FreshDatabaseUri();
    DataFolder first, second;
    MakeStation(first, uri, QStringLiteral("Front door"), QStringLiteral("punch"));
    MakeStation(second, uri, QStringLiteral("Front door"), QStringLiteral("punch"));
    first.write(QStringLiteral("Kim.txt"), KimPunches(0, 4));
    second.write(QStringLiteral("Kim.txt"), KimPunches(10, 6));
    const ProgramRun a = first.sync();
    const ProgramRun b = second.sync();
    const ProgramRun again = first.sync();
    QCOMPARE(LiveLines(uri).size(), 10);
    QVERIFY2(b.err.contains("Another computer") && b.err.contains("\"Front door\""),
             b.err.constData());
    QVERIFY2(again.err.contains("Another computer"), again.err.constData());
    QVERIFY2(b.err.contains("last contact"), b.err.constData());
    QCOMPARE(b.exitCode, 1);
    QVERIFY2(a.exitCode == 0, a.err.constData());
}

void TestSyncStations::copiedStationRecord_eachComputersLinesStoredOnce()
{
    REQUIRE_TEST_SERVER();
    KimStation s;
    s.folder.write(QStringLiteral("Kim.txt"), KimPunches(0, 2));
    QCOMPARE(s.folder.sync().exitCode, 0);
    // A copy of the whole folder, station.sent with it, punching on its own.
    DataFolder copy;
    CopyFolder(s.folder, copy);
    s.folder.append(QStringLiteral("Kim.txt"), KimPunches(2, 1));
    const QByteArray late = punchLine("IN ", "03/10/2008", "17:45");
    copy.append(QStringLiteral("Kim.txt"), late);
    QCOMPARE(s.folder.sync().exitCode, 0);
    const ProgramRun run = copy.sync();
    QVERIFY2(!run.err.contains("remove station.sent"), run.err.constData());
    QVERIFY2(run.out.contains("sent 1 waiting 0"), run.out.constData());
    QVERIFY(!copy.sync().out.contains("sent"));
    QCOMPARE(LiveLines(s.uri).size(), 4);
    QVERIFY(LiveLines(s.uri).contains(late));
}

void TestSyncStations::restoredFromOlderBackup_sendsOnlyWhatTheServerLacks_data()
{
    QTest::addColumn<bool>("withRecord");
    QTest::newRow("the backup's station.sent") << true;
    QTest::newRow("no station.sent") << false;
}

void TestSyncStations::restoredFromOlderBackup_sendsOnlyWhatTheServerLacks()
{
    REQUIRE_TEST_SERVER();
    QFETCH(bool, withRecord);
    KimStation old;
    old.folder.write(QStringLiteral("Kim.txt"), KimPunches(0, 10));
    QCOMPARE(old.folder.sync().exitCode, 0);
    DataFolder backup;
    CopyFolder(old.folder, backup);
    old.folder.append(QStringLiteral("Kim.txt"), KimPunches(10, 6));
    QCOMPARE(old.folder.sync().exitCode, 0);
    // The old computer is gone; the new one gets last week's backup and punches on.
    ServerExec(old.uri, QStringLiteral("UPDATE horodex_station SET last_contact = now() - "
                                       "interval '1 hour'"));
    if (!withRecord)
        QFile::remove(backup.file(QStringLiteral("station.sent")));
    const QByteArray next = punchLine("IN ", "03/11/2008", "08:00");
    backup.append(QStringLiteral("Kim.txt"), next);
    const ProgramRun run = backup.sync();
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(!run.err.contains("station.sent"), run.err.constData());
    QCOMPARE(backup.sync().exitCode, 0);
    QCOMPARE(SortedLines(LiveLines(old.uri)), SortedLines(SplitLines(KimPunches(0, 16) + next)));
}

void TestSyncStations::rewrittenAfterHeadCorrection_keepsItAndWhenLinesWereReceived()
{
    REQUIRE_TEST_SERVER();
    KimStation s;
    s.folder.write(QStringLiteral("Kim.txt"), KimPunches(0, 4));
    QCOMPARE(s.folder.sync().exitCode, 0);
    const QString received = QStringLiteral(
        "SELECT received::text FROM horodex_punch WHERE line = '\\x%1'::bytea AND NOT removed");
    const QByteArray second = KimPunches(1, 1);
    const QList<QByteArray> firstReceived =
        ServerLines(s.uri, received.arg(QString::fromLatin1(second.toHex())));
    // The head corrected the last OUT: the row marked removed, the corrected line stored.
    const QByteArray corrected = punchLine("OUT", "03/10/2008", "08:30");
    ServerExec(s.uri,
               QStringLiteral("UPDATE horodex_punch SET removed = true WHERE byte_offset = 93"));
    ServerExec(s.uri, QStringLiteral("INSERT INTO horodex_punch (station, origin, employee, "
                                     "byte_offset, line, moment_key, is_in) VALUES ('', '', "
                                     "'Kim', 0, '\\x%1'::bytea, '', false)")
                          .arg(QString::fromLatin1(corrected.toHex())));
    // Meanwhile the station, not connected, deleted its first line.
    s.folder.write(QStringLiteral("Kim.txt"), KimPunches(1, 3));
    QCOMPARE(s.folder.sync().exitCode, 0);
    QCOMPARE(SortedLines(LiveLines(s.uri)), SortedLines(SplitLines(KimPunches(1, 2) + corrected)));
    QCOMPARE(ServerLines(s.uri, received.arg(QString::fromLatin1(second.toHex()))), firstReceived);
    QCOMPARE(ServerLines(s.uri, QStringLiteral("SELECT count(*)::text FROM horodex_correction")),
             QList<QByteArray>{"1"});
}

void TestSyncStations::stationsRewritingAtOnce_recordOfCorrectionsStaysIntact()
{
    REQUIRE_TEST_SERVER();
    const QString uri = FreshDatabaseUri();
    std::vector<std::unique_ptr<DataFolder>> folders;
    for (int i = 0; i < 4; ++i) {
        folders.push_back(std::make_unique<DataFolder>());
        MakeStation(*folders.back(), uri, QStringLiteral("door %1").arg(i),
                    QStringLiteral("punch"));
        folders.back()->write(QStringLiteral("Kim.txt"), KimPunches(i * 10, 4));
        QCOMPARE(folders.back()->sync().exitCode, 0);
        folders.back()->write(QStringLiteral("Kim.txt"), KimPunches(i * 10 + 1, 4));
    }
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const auto& folder : folders)
        runs.push_back(StartSyncOnce(*folder));
    for (const auto& run : runs) {
        QVERIFY(run->waitForFinished(120000));
        QCOMPARE(run->exitCode(), 0);
    }
    QByteArray record;
    for (const QByteArray& line :
         ServerLines(uri, QStringLiteral("SELECT line FROM horodex_correction ORDER BY seq")))
        record += line + '\n';
    const CorrectionLogContents contents = ParseCorrectionLog(record);
    QVERIFY2(contents.intact(), qPrintable(contents.verdict()));
    QCOMPARE(contents.hashes.size(), 8);
}

void TestSyncStations::exchangeRunning_secondOnSameFolderWaitsAndStoresNothing()
{
    REQUIRE_TEST_SERVER();
    KimStation s;
    s.folder.write(QStringLiteral("Kim.txt"), KimPunches(0, 1));
    QCOMPARE(s.folder.sync().exitCode, 0);
    s.folder.append(QStringLiteral("Kim.txt"), KimPunches(1, 2));
    // The exchange of a service holds the folder while cron starts another.
    const int held = ::open(QFile::encodeName(s.folder.file(QStringLiteral("station.lock"))),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
    const ProgramRun second = s.folder.sync();
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.err.contains("Another exchange of this data folder"), second.err.constData());
    QCOMPARE(LiveLines(s.uri).size(), 1);
    ::close(held);
    QCOMPARE(s.folder.sync().exitCode, 0);
    QCOMPARE(Joined(LiveLines(s.uri)), KimPunches(0, 3));
}

void TestSyncStations::rewrittenWhileNotConnected_serverEqualsTheFile_data()
{
    QTest::addColumn<QByteArray>("rewritten");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("added");
    const QByteArray before = KimPunches(0, 4);
    const QByteArray line2 = before.mid(62, 31);
    QTest::newRow("a line deleted, two added")
        << Lines({before.left(62), before.mid(93), punchLine("IN ", "03/11/2008", "07:00"),
                  punchLine("OUT", "03/11/2008", "15:00")})
        << 1 << 2;
    QTest::newRow("same length, a time changed")
        << Lines({before.left(62), punchLine("IN ", "03/10/2008", "09:15"), before.mid(93)}) << 1
        << 1;
    QTest::newRow("cut short") << before.left(62) << 2 << 0;
}

void TestSyncStations::rewrittenWhileNotConnected_serverEqualsTheFile()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QByteArray, rewritten);
    QFETCH(int, deleted);
    QFETCH(int, added);
    KimStation s;
    s.folder.write(QStringLiteral("Kim.txt"), KimPunches(0, 4));
    QCOMPARE(s.folder.sync().exitCode, 0);
    // Correct Time Card on a computer alone (station.ini unusable) replaces the file whole.
    s.folder.write(QStringLiteral("Kim.txt"), rewritten);
    const ProgramRun run = s.folder.sync();
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.contains("was rewritten"), run.err.constData());
    QCOMPARE(Joined(LiveLines(s.uri)), rewritten);
    const QList<QByteArray> record =
        ServerLines(s.uri, QStringLiteral("SELECT line FROM horodex_correction ORDER BY seq"));
    QCOMPARE(record.size(), deleted + added);
    for (const QByteArray& line : record)
        QVERIFY2(line.contains("station \"front\""), line.constData());
    // Punching goes on from the rewritten file.
    s.folder.append(QStringLiteral("Kim.txt"), punchLine("IN ", "03/12/2008", "08:00"));
    QCOMPARE(s.folder.sync().exitCode, 0);
    QCOMPARE(Joined(LiveLines(s.uri)), s.folder.read(QStringLiteral("Kim.txt")));
}

void TestSyncStations::sameMinuteAtTwoStations_theLineReceivedLastDecides()
{
    REQUIRE_TEST_SERVER();
    const QString uri = FreshDatabaseUri();
    DataFolder office, warehouse, front;
    MakeStation(office, uri, QStringLiteral("Office"), QStringLiteral("head"),
                QStringLiteral("Ann"));
    MakeStation(warehouse, uri, QStringLiteral("Warehouse"), QStringLiteral("punch"),
                QStringLiteral("Ann"));
    MakeStation(front, uri, QStringLiteral("Front door"), QStringLiteral("punch"),
                QStringLiteral("Ann"));
    warehouse.write(QStringLiteral("Ann.txt"), punchLine("IN ", "03/10/2008", "20:32"));
    QCOMPARE(warehouse.sync().exitCode, 0);
    front.write(QStringLiteral("Ann.txt"), punchLine("OUT", "03/10/2008", "20:32"));
    QCOMPARE(front.sync().exitCode, 0);
    const ProgramRun in = office.report({QStringLiteral("who-is-in")});
    QVERIFY2(in.exitCode == 0, in.err.constData());
    QVERIFY2(!in.out.contains("Ann"), in.out.constData());
}

void TestSyncStations::waitingPunch_isTheNewestOfItsMinute()
{
    const StationPunch server{punchLine("IN ", "03/10/2008", "20:32"), QStringLiteral("Warehouse"),
                              "a", 0, 1000};
    const StationPunch waiting{punchLine("OUT", "03/10/2008", "20:32"), QStringLiteral("Front"),
                               "b", 0, StationPunch::NotReceived};
    QCOMPARE(NewestPunch(server, {waiting})->line, waiting.line);
    // A later minute on the server still wins over an earlier waiting line.
    const StationPunch later{punchLine("IN ", "03/10/2008", "20:33"), QStringLiteral("A"), "c", 0,
                             1};
    QCOMPARE(NewestPunch(later, {waiting})->line, later.line);
}

void TestSyncStations::rowThatIsNoPunchLine_isNamedAndTheReportRefused()
{
    REQUIRE_TEST_SERVER();
    const QString uri = FreshDatabaseUri();
    DataFolder office;
    ReportedHeadOfKim(office, uri);
    ServerExec(uri, QStringLiteral("ALTER TABLE horodex_punch DROP CONSTRAINT "
                                   "horodex_punch_line_check"));
    ServerExec(uri, QStringLiteral("INSERT INTO horodex_punch (station, origin, employee, "
                                   "byte_offset, line, moment_key, is_in) VALUES ('x', '', 'Kim', "
                                   "0, decode(repeat('41', 40), 'hex'), '200803100900', false)"));
    for (const QStringList& command :
         {Week, QStringList{QStringLiteral("who-is-in")},
          QStringList{QStringLiteral("single"), QStringLiteral("Kim"), QStringLiteral("--from"),
                      QStringLiteral("2008-03-10"), QStringLiteral("--to"),
                      QStringLiteral("2008-03-16")}}) {
        const ProgramRun run = office.report(command);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("\"Kim\" that is not a time-file line"), run.err.constData());
    }
}

void TestSyncStations::rowOfADateThatCannotBe_isNamedAndTheReportRefused_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("month 13, day 45") << punchLine("IN ", "13/45/2008", "09:00");
    QTest::newRow("February 30") << punchLine("IN ", "02/30/2008", "09:00");
    QTest::newRow("February 29 of 2007") << punchLine("IN ", "02/29/2007", "09:00");
    QTest::newRow("hour 25") << punchLine("OUT", "03/10/2008", "25:00");
    QTest::newRow("no action") << punchLine("XX ", "03/10/2008", "09:00");
}

void TestSyncStations::rowOfADateThatCannotBe_isNamedAndTheReportRefused()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QByteArray, line);
    const QString uri = FreshDatabaseUri();
    DataFolder office;
    ReportedHeadOfKim(office, uri);
    ServerExec(uri, QStringLiteral("UPDATE horodex_punch SET line = '\\x%1' WHERE byte_offset = 31")
                        .arg(QString::fromLatin1(line.toHex())));
    const ProgramRun run = office.report(Week);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("\"Kim\" that is not a time-file line"), run.err.constData());
}

void TestSyncStations::frozenServer_roundGivesUp_andTheLinkEndsAtOnce()
{
    REQUIRE_TEST_SERVER();
    if (ServerControl().isEmpty())
        QSKIP("the server cannot be frozen here: run under scripts/with-postgres.sh");
    KimStation s;
    s.folder.write(QStringLiteral("Kim.txt"), KimPunches(0, 2));
    Environment::setDataDirectory(s.folder.path());
    std::optional<StationConfig> config;
    QVERIFY(ReadStationConfig(&config));
    QVERIFY(config);
    // The station's exchange on a thread of its own: a first round connects, a second one
    // meets the frozen server on that open connection.
    QSemaphore connected, frozen;
    SyncStatus first, status;
    std::unique_ptr<QThread> round(QThread::create([&] {
        StationSync sync(*config);
        first = sync.runRound();
        connected.release();
        frozen.acquire();
        status = sync.runRound();
    }));
    round->start();
    QVERIFY(connected.tryAcquire(1, 30000));
    QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
    auto link = std::make_unique<StationLink>(*config);
    QTRY_VERIFY_WITH_TIMEOUT(link->status().connected, 15000);

    // Rounds that meet a frozen server on their open connections give up on their own, and the
    // link, asked to end while its exchange waits, does not wait for it.
    s.folder.append(QStringLiteral("Kim.txt"), KimPunches(2, 3));
    Freeze(true);
    QElapsedTimer took;
    took.start();
    frozen.release();
    link->exchangeNow();
    QTest::qWait(500);
    QElapsedTimer ending;
    ending.start();
    link.reset();
    const qint64 endMs = ending.elapsed();
    const bool ended = round->wait(45000);
    const qint64 roundMs = took.elapsed();
    Freeze(false);
    QVERIFY2(ended, "a round waited on a frozen server for 45 s");
    qInfo("a round gave up after %lld ms; the link ended after %lld ms", roundMs, endMs);
    QVERIFY2(!status.error.isEmpty(), "a round with a frozen server reported success");
    // Whichever of the round and the link's exchange came first, the other one waited its turn.
    QVERIFY2(status.error.contains("wait at this station") ||
                 status.error.contains("this one waits for it"),
             qPrintable(status.error));
    QVERIFY2(endMs < 2 * ExitWaitMs + 2000, "the link waited for its exchange");
    Environment::setDataDirectory(QString());
    // Thawed, the punches go, once.
    QTRY_VERIFY_WITH_TIMEOUT(s.folder.sync().exitCode == 0, 30000);
    QCOMPARE(Joined(LiveLines(s.uri)), KimPunches(0, 5));
}

// Lets the server go on however a test ends.
struct ThawAtEnd
{
    ~ThawAtEnd() { Freeze(false); }
};

void TestSyncStations::frozenServer_lastActionComesFromTheFileWithinItsLimit()
{
    REQUIRE_TEST_SERVER();
    if (ServerControl().isEmpty())
        QSKIP("the server cannot be frozen here: run under scripts/with-postgres.sh");
    KimStation s;
    s.folder.write(QStringLiteral("Kim.txt"), KimPunches(0, 1));
    Environment::setDataDirectory(s.folder.path());
    std::optional<StationConfig> config;
    QVERIFY(ReadStationConfig(&config) && config);
    config->database.abortGroup = SyncDatabase::newAbortGroup();
    {
        LastActionAsker asker(*config);
        LastActionSource source = LastActionSource::LocalFile;
        // Connected first: the frozen server is then met by a statement on an open connection.
        QTRY_VERIFY_WITH_TIMEOUT(
            (asker.lastPunch(QStringLiteral("Kim"), &source), source == LastActionSource::Server),
            30000);
        ThawAtEnd thaw;
        Freeze(true);
        QElapsedTimer took;
        took.start();
        const Result<std::optional<TimeRecord>> last =
            asker.lastPunch(QStringLiteral("Kim"), &source);
        const qint64 ms = took.elapsed();
        qInfo("the last action came after %lld ms", ms);
        QCOMPARE(source, LastActionSource::LocalFile);
        QVERIFY(last && *last && (*last)->isIn());
        // Half a second asked; a statement's own limit would be 12 s at each name.
        QVERIFY2(ms < 6000, qPrintable(QString::number(ms)));
    }
    Environment::setDataDirectory(QString());
}

void TestSyncStations::frozenServer_connectLimitOfNone_stillGivesUp()
{
    REQUIRE_TEST_SERVER();
    if (ServerControl().isEmpty())
        QSKIP("the server cannot be frozen here: run under scripts/with-postgres.sh");
    DatabaseAddress address;
    QVERIFY(ParseDatabaseUri(TestServerUri() + QStringLiteral("?connect_timeout=0"), &address));
    ThawAtEnd thaw;
    Freeze(true);
    IoResult opened;
    QSemaphore done;
    std::unique_ptr<QThread> opening(QThread::create([&] {
        SyncDatabase database(address);
        opened = database.open();
        done.release();
    }));
    opening->start();
    // The bound is MaxConnectSeconds; libpq alone would wait for ever.
    const bool gaveUp = done.tryAcquire(1, 45000);
    Freeze(false);
    opening->wait();
    QVERIFY2(gaveUp, "a connection to a frozen server waited past its bound");
    QVERIFY(!opened);
}

void TestSyncStations::secondHead_isRefused_untilItTakesOverOnPurpose()
{
    REQUIRE_TEST_SERVER();
    const QString uri = FreshDatabaseUri();
    DataFolder office, second, front;
    MakeStation(office, uri, QStringLiteral("Office"), QStringLiteral("head"),
                QStringLiteral("Ann"));
    MakeStation(second, uri, QStringLiteral("Back office"), QStringLiteral("head"),
                QStringLiteral("Lee"));
    front.writeStation(uri, QStringLiteral("Front door"), QStringLiteral("punch"));
    QCOMPARE(office.sync().exitCode, 0);
    const ProgramRun refused = second.sync();
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("Station \"Office\"") && refused.err.contains("--take-over-head"),
             refused.err.constData());
    QCOMPARE(front.sync().exitCode, 0);
    QVERIFY(front.read(QStringLiteral("names.nms")).contains("\"Ann\""));
    QCOMPARE(second.sync().exitCode, 1);
    QCOMPARE(ServerLines(uri, QStringLiteral("SELECT count(*)::text FROM horodex_shared_file "
                                             "WHERE name = 'names.nms'")),
             QList<QByteArray>{"1"});

    const ProgramRun taken =
        second.sync({QStringLiteral("--once"), QStringLiteral("--take-over-head")});
    QVERIFY2(taken.exitCode == 0, taken.err.constData());
    const ProgramRun old = office.sync();
    QCOMPARE(old.exitCode, 1);
    QVERIFY2(old.err.contains("Station \"Back office\""), old.err.constData());
    QCOMPARE(front.sync().exitCode, 0);
    QVERIFY(front.read(QStringLiteral("names.nms")).contains("\"Lee\""));
    const ProgramRun notHead =
        front.sync({QStringLiteral("--once"), QStringLiteral("--take-over-head")});
    QCOMPARE(notHead.exitCode, 2);
}

void TestSyncStations::whoIsIn_command_seesEveryStation()
{
    REQUIRE_TEST_SERVER();
    const QString uri = FreshDatabaseUri();
    DataFolder office, warehouse;
    MakeStation(office, uri, QStringLiteral("Office"), QStringLiteral("head"),
                QStringLiteral("Ann"));
    MakeStation(warehouse, uri, QStringLiteral("Warehouse"), QStringLiteral("punch"),
                QStringLiteral("Ann"));
    warehouse.write(QStringLiteral("Ann.txt"), punchLine("IN ", "03/10/2008", "07:00"));
    QCOMPARE(warehouse.sync().exitCode, 0);
    const ProgramRun atHead = office.report({QStringLiteral("who-is-in")});
    QVERIFY2(atHead.exitCode == 0, atHead.err.constData());
    QVERIFY2(atHead.out.contains("Ann"), atHead.out.constData());
    // An IN waiting at the head itself counts too.
    office.writeEmployees(
        {sampleEmployee(QStringLiteral("Ann")), sampleEmployee(QStringLiteral("Bo"))});
    office.write(QStringLiteral("Bo.txt"), punchLine("IN ", "03/10/2008", "07:05"));
    const ProgramRun both = office.report(
        {QStringLiteral("who-is-in"), QStringLiteral("--format"), QStringLiteral("csv")});
    QVERIFY2(both.out.contains("Ann") && both.out.contains("Bo"), both.out.constData());
}

void TestSyncStations::databaseAlone_takesTheHeadsEmployeesAndSettings()
{
    REQUIRE_TEST_SERVER();
    const QString uri = FreshDatabaseUri();
    DataFolder office, accountant;
    MakeStation(office, uri, QStringLiteral("Office"), QStringLiteral("head"));
    office.write(QStringLiteral("Kim.txt"), KimPunches(0, 4));
    QCOMPARE(office.sync().exitCode, 0);
    const ProgramRun atHead = office.report(Week);
    QVERIFY2(atHead.exitCode == 0, atHead.err.constData());
    const ProgramRun away =
        accountant.report(Week + QStringList{QStringLiteral("--database"), uri});
    QVERIFY2(away.exitCode == 0, away.err.constData());
    QCOMPARE(away.out, atHead.out);
    QVERIFY(QDir(accountant.path()).entryList(QDir::Files).isEmpty());
}

void TestSyncStations::fileThatCannotBeSent_onceExitsOne()
{
    REQUIRE_TEST_SERVER();
    KimStation s;
    QVERIFY(QDir(s.folder.path()).mkdir(QStringLiteral("Kim.txt")));
    const ProgramRun run = s.folder.sync();
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("\"Kim\" is not sent"), run.err.constData());
}

void TestSyncStations::timeFileOfEmployeeOffTheList_isSentAndNoOtherFileIs()
{
    REQUIRE_TEST_SERVER();
    KimStation s;
    s.folder.write(QStringLiteral("Kim.txt"), KimPunches(0, 2));
    s.folder.write(QStringLiteral("Lee.txt"), KimPunches(0, 3));
    s.folder.write(QStringLiteral("notes.txt"), QByteArray("not a time file at all, not one\r\n"));
    const ProgramRun run = s.folder.sync();
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(ServerLines(s.uri, QStringLiteral("SELECT employee || ' ' || count(*) FROM "
                                               "horodex_punch GROUP BY employee ORDER BY 1")),
             (QList<QByteArray>{"Kim 2", "Lee 3"}));
}

void TestSyncStations::password_neverShown_data()
{
    QTest::addColumn<QString>("uri");
    QTest::newRow("in the authority")
        << QStringLiteral("postgresql://horodex:Secr3tPw@127.0.0.1:5432/shop");
    QTest::newRow("as a parameter")
        << QStringLiteral("postgresql://horodex@127.0.0.1/shop?sslmode=disable&password=Secr3tPw");
    QTest::newRow("not a URI at all") << QStringLiteral("postgresql://horodex:Secr3tPw@");
}

void TestSyncStations::password_neverShown()
{
    QFETCH(QString, uri);
    DatabaseAddress address;
    const IoResult r = ParseDatabaseUri(uri, &address);
    QVERIFY(!r);
    QVERIFY2(!r.error.contains(QStringLiteral("Secr3tPw")), qPrintable(r.error));
    QVERIFY2(!MaskedUri(uri).contains(QStringLiteral("Secr3tPw")), qPrintable(MaskedUri(uri)));

    // A password line in station.ini is refused, saying where a password belongs.
    StationConfig config;
    const IoResult ini = ParseStationConfig(
        "database=postgresql://horodex@127.0.0.1/shop\nstation=Front\nrole=punch\n"
        "password=Secr3tPw\n",
        QStringLiteral("station.ini"), &config);
    QVERIFY(!ini);
    QVERIFY2(ini.error.contains(QStringLiteral("~/.pgpass")), qPrintable(ini.error));
    QVERIFY2(!ini.error.contains(QStringLiteral("Secr3tPw")), qPrintable(ini.error));
}

void TestSyncStations::serverErrors_oneLineWithoutTheStatement_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a dropped table")
        << QStringLiteral("ERROR:  relation \"horodex_punch\" does not exist\nLINE 1: ...PREPARE "
                          "qpsqlpstmt_5 AS WITH added AS (\n                 ^")
        << QStringLiteral("relation \"horodex_punch\" does not exist");
    QTest::newRow("tabs and an escape") << QStringLiteral("FATAL:\tthe \x1b[31mserver\t went away")
                                        << QStringLiteral("FATAL: the  [31mserver  went away");
    QTest::newRow("the statement on the first line")
        << QStringLiteral("syntax error PREPARE qpsqlpstmt_1 AS SELECT 1")
        << QStringLiteral("syntax error");
}

void TestSyncStations::serverErrors_oneLineWithoutTheStatement()
{
    QFETCH(QString, raw);
    QFETCH(QString, shown);
    QCOMPARE(ServerErrorText(raw), shown);
}

void TestSyncStations::droppedTable_messageHoldsNoStatement()
{
    REQUIRE_TEST_SERVER();
    KimStation s;
    s.folder.write(QStringLiteral("Kim.txt"), KimPunches(0, 2));
    QCOMPARE(s.folder.sync().exitCode, 0);
    ServerExec(s.uri, QStringLiteral("DROP TABLE horodex_punch CASCADE"));
    s.folder.append(QStringLiteral("Kim.txt"), KimPunches(2, 1));
    const ProgramRun run = s.folder.sync();
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("does not exist"), run.err.constData());
    QVERIFY2(!run.err.contains("PREPARE") && !run.err.contains("LINE 1") && !run.err.contains('\t'),
             run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
}

QTEST_GUILESS_MAIN(TestSyncStations)
#include "tst_syncstations.moc"
