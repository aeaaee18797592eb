// Where the data files are found and where the hero is saved: the four
// folders in their order, folders that may not be searched, the player's
// own folder when the place read cannot be written, the file beside the
// hero that follows it, two runs on one hero file, and write access that
// the system grants through a group.
#include "platform/files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "data/data_file.h"
#include "data/status.h"
#include "flow/startup.h"
#include "support.h"

namespace {

// A hero file's text with the name and level given.
std::string HeroText(const char* name, int level) {
  return std::string(name) + " 40 12 6 5 4 7 60 30 " + std::to_string(level);
}

std::string Folder(const ScratchDir& dir, const char* name) { return dir.path() + "/" + name; }

// Four folders of their own under the scratch folder, the working one
// among them, as the search takes them.
struct FakeFolders {
  explicit FakeFolders(const ScratchDir& dir) {
    for (const char* name : {"work", "player", "program", "installed"})
      MakeFolder(Folder(dir, name));
    chdir(Folder(dir, "work").c_str());
    snprintf(data_folders.folder[kWorkingFolder], kDataPathMax, ".");
    snprintf(data_folders.folder[kPlayerFolder], kDataPathMax, "%s", Folder(dir, "player").c_str());
    snprintf(data_folders.folder[kProgramFolder], kDataPathMax, "%s",
             Folder(dir, "program").c_str());
    snprintf(data_folders.folder[kInstalledFolder], kDataPathMax, "%s",
             Folder(dir, "installed").c_str());
    data_folders.ready = 1;
  }
};

void Put(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

std::string Get(const std::string& path) {
  std::string bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return "(none)";
  for (int c; (c = fgetc(file)) != EOF;) bytes.push_back(static_cast<char>(c));
  fclose(file);
  return bytes;
}

// Runs what in a child process as a user that is not root (nobody, with the
// groups given: the first one its own), or as this user when it is not root
// already; the child's exit status, 0 for a pass.
template <typename What>
int AsPlayer(What what, gid_t group = 65534, const gid_t* more = nullptr, int count = 0) {
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (geteuid() == 0 && (setgroups(static_cast<size_t>(count), more) != 0 || setgid(group) != 0 ||
                           setuid(65534) != 0))
      _exit(99);
    _exit(what());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The search in its order: each case puts the file in some folders and
// says where it is found, or why not and which folders the line names.
TEST(DataFileSearch, EachFolderInItsOrder) {
  ScratchDir dir;
  FakeFolders folders(dir);
  const std::string work = Folder(dir, "work"), player = Folder(dir, "player"),
                    program = Folder(dir, "program"), installed = Folder(dir, "installed");
  struct Case {
    const char* what;
    int in;                // the folders holding the file, a bit (1 << place) each
    int found;             // the place it is found in, or -1
    const char* path;      // the path found, past the scratch folder ("" for the bare name)
    const char* line_end;  // else the line's folders and reason
  } cases[] = {
      {"everywhere: the working folder's", 0xF, kWorkingFolder, "", nullptr},
      {"not in the working folder: the player's own", 0xE, kPlayerFolder, "/player/f.txt", nullptr},
      {"beside the program", 0xC, kProgramFolder, "/program/f.txt", nullptr},
      {"the installed folder last", 0x8, kInstalledFolder, "/installed/f.txt", nullptr},
      {"the player's own before the installed one", 0xA, kPlayerFolder, "/player/f.txt", nullptr},
      {"nowhere", 0, -1, nullptr, ", P, G nor in I: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const std::string in[kDataPlaces] = {work, player, program, installed};
    for (int place = 0; place < kDataPlaces; ++place) {
      unlink((in[place] + "/f.txt").c_str());
      if (c.in & (1 << place)) Put(in[place] + "/f.txt", in[place]);
    }
    DataFileFound found{};
    DataFileFailure failure{};
    FILE* file = OpenDataFile("f.txt", &found, &failure);
    if (c.found >= 0) {
      ASSERT_NE(file, nullptr) << c.what;
      fclose(file);
      EXPECT_EQ(found.place, c.found) << c.what;
      EXPECT_EQ(found.path, c.path[0] == 0 ? std::string("f.txt") : dir.path() + c.path) << c.what;
    } else {
      EXPECT_EQ(file, nullptr) << c.what;
      EXPECT_EQ(failure.error, ENOENT) << c.what;
      char line[kDataPathMax * 4];
      DataFileFailureLine(failure, line, sizeof line);
      std::string expected = "cannot read f.txt in " + work + c.line_end;
      for (auto [letter, folder] : {std::pair{"P", player}, {"G", program}, {"I", installed}})
        expected.replace(expected.find(std::string(" ") + letter) + 1, 1, folder);
      EXPECT_EQ(line, expected) << c.what;
    }
  }
}

// What is not there for us passes on to the next folder; what is there and
// cannot be read stops the search and is named with its own folder.
TEST(DataFileSearch, WhatIsNotThereGoesOnWhatIsThereStops) {
  ScratchDir dir;
  FakeFolders folders(dir);
  const std::string program = Folder(dir, "program");
  Put(program + "/f.txt", "program's");
  // The player's folder is a file: a folder on the way that is not one.
  rmdir(Folder(dir, "player").c_str());
  Put(Folder(dir, "player"), "not a folder");
  DataFileFound found{};
  FILE* file = OpenDataFile("f.txt", &found, nullptr);
  ASSERT_NE(file, nullptr);
  fclose(file);
  EXPECT_EQ(found.place, kProgramFolder);
  // A folder by the file's name in the working folder: it is there.
  MakeFolder("f.txt");
  DataFileFailure failure{};
  EXPECT_EQ(OpenDataFile("f.txt", &found, &failure), nullptr);
  EXPECT_EQ(failure.error, EISDIR);
  char line[kDataPathMax * 4];
  DataFileFailureLine(failure, line, sizeof line);
  EXPECT_EQ(std::string(line),
            "cannot read f.txt in " + Folder(dir, "work") + ": Is a directory\n");
  rmdir("f.txt");
  // A working folder that is gone: the next folder.
  rmdir(Folder(dir, "work").c_str());
  file = OpenDataFile("f.txt", &found, nullptr);
  ASSERT_NE(file, nullptr);
  fclose(file);
  EXPECT_EQ(found.place, kProgramFolder);
}

// A working folder that may not be searched (entered before its mode was
// taken away, as cd into a folder of another user): the files beside the
// program are used. A file there that may not be read still stops it.
TEST(DataFileSearch, AWorkingFolderThatMayNotBeSearchedIsPassedOver) {
  ScratchDir dir;
  FakeFolders folders(dir);
  chmod(dir.path().c_str(), 0755);
  const std::string program = Folder(dir, "program");
  chmod(program.c_str(), 0755);
  Put(program + "/f.txt", "program's");
  chmod((program + "/f.txt").c_str(), 0644);
  ASSERT_EQ(chmod(Folder(dir, "work").c_str(), 0), 0);
  EXPECT_EQ(AsPlayer([] {
              DataFileFound found{};
              FILE* file = OpenDataFile("f.txt", &found, nullptr);
              if (file == nullptr) return 2;
              fclose(file);
              return found.place == kProgramFolder ? 0 : 3;
            }),
            0);
  // The file there, of mode 0: it stops the search, the working folder named.
  Put("f.txt", "mine");
  chmod("f.txt", 0);
  chmod(".", 0777);
  EXPECT_EQ(AsPlayer([] {
              DataFileFailure failure{};
              if (OpenDataFile("f.txt", nullptr, &failure) != nullptr) return 1;
              return failure.error == EACCES && failure.stopped == kWorkingFolder ? 0 : 2;
            }),
            0);
}

// Played in the program's own folder, its files are the program's: the
// player's own folder comes before them.
TEST(DataFileSearch, TheProgramsOwnFolderAsTheWorkingOneComesAfterThePlayers) {
  ScratchDir dir;
  char program[kDataPathMax];
  ASSERT_EQ(ProgramFolder(program, sizeof program), 1);
  ASSERT_EQ(chdir(program), 0);
  FindDataFolders();
  EXPECT_STREQ(data_folders.folder[kWorkingFolder], "");
  EXPECT_EQ(data_folders.folder[kPlayerFolder], dir.path() + "/player-data/chess-battle");
  EXPECT_STREQ(data_folders.folder[kProgramFolder], program);
#ifdef GAME_DATA_DIR
  EXPECT_STREQ(data_folders.folder[kInstalledFolder], GAME_DATA_DIR);
#endif
  chdir(dir.path().c_str());
  FindDataFolders();
  EXPECT_STREQ(data_folders.folder[kWorkingFolder], ".");
}

// The player's own folder from the environment.
TEST(DataFileSearch, ThePlayersOwnFolder) {
  ScratchDir dir;
  struct Case {
    const char* xdg;   // XDG_DATA_HOME, nullptr for unset
    const char* home;  // HOME
    const char* folder;
  } cases[] = {
      {"/d/data", "/h", "/d/data/chess-battle"},
      {nullptr, "/h", "/h/.local/share/chess-battle"},
      {"", "/h", "/h/.local/share/chess-battle"},
      {"relative/data", "/h", "/h/.local/share/chess-battle"},  // only an absolute one counts
  };
  for (const Case& c : cases) {
    if (c.xdg != nullptr) {
      setenv("XDG_DATA_HOME", c.xdg, 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    setenv("HOME", c.home, 1);
    char folder[kDataPathMax];
    ASSERT_EQ(PlayerDataFolder(folder, sizeof folder), 1);
    EXPECT_STREQ(folder, c.folder) << (c.xdg ? c.xdg : "unset");
  }
}

// A hero read beside the program where it may not be written (a read-only
// release, a system install): saved in the player's own folder, made with
// mode 0700, said once; the program's file untouched; the next start reads
// the player's; the file beside the hero follows it there.
TEST(PlayersFolder, AHeroThatCannotBeSavedWhereItWasReadGoesToThePlayersFolder) {
  ScratchDir dir;
  FakeFolders folders(dir);
  const std::string program = Folder(dir, "program");
  const std::string player = Folder(dir, "player") + "/data/chess-battle";
  snprintf(data_folders.folder[kPlayerFolder], kDataPathMax, "%s", player.c_str());
  chmod(dir.path().c_str(), 0755);
  chmod(Folder(dir, "player").c_str(), 0777);
  Put(program + "/Hero_Status_Info.txt", HeroText("release", 1));
  chmod((program + "/Hero_Status_Info.txt").c_str(), 0644);
  chmod(program.c_str(), 0555);  // the release folder, read-only
  EXPECT_EQ(AsPlayer([&] {
              if (!LoadHeroStatus() || hero_file.place != kProgramFolder) return 1;
              hero.level = 2;
              SaveResult saved;
              if (!SaveHeroStatus(&saved)) return 2;
              if (saved.outcome != kSavedInPlayerFolder || saved.folder != player) return 3;
              // The adventure's progress beside the hero, there too.
              KeptFile progress{};
              if (OpenKeptFileBeside(&progress, hero_file, "progress.txt", nullptr) != nullptr)
                return 4;
              if (!SaveKeptFile(&progress, &hero_file, "p1", 2, &saved)) return 5;
              if (saved.outcome != kSaved) return 6;  // said once, with the hero
              hero.level = 3;
              if (!SaveHeroStatus(&saved) || saved.outcome != kSaved) return 7;
              // The next start: the player's own.
              hero_file = KeptFile{};
              hero = HeroStatus{};
              if (!LoadHeroStatus() || hero.level != 3 || hero_file.place != kPlayerFolder)
                return 8;
              return 0;
            }),
            0);
  chmod(program.c_str(), 0755);
  EXPECT_EQ(Get(program + "/Hero_Status_Info.txt"), HeroText("release", 1));
  EXPECT_EQ(Get(player + "/progress.txt"), "p1");
  struct stat info;
  ASSERT_EQ(stat(player.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((Folder(dir, "player") + "/data").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// The progress saved first, while the hero's folder cannot be written: both
// go to the player's folder, the line said with the first of them.
TEST(PlayersFolder, TheFileBesideTheHeroLeadsItThereWhenSavedFirst) {
  ScratchDir dir;
  FakeFolders folders(dir);
  const std::string program = Folder(dir, "program"), player = Folder(dir, "player");
  chmod(dir.path().c_str(), 0755);
  chmod(player.c_str(), 0777);
  Put(program + "/Hero_Status_Info.txt", HeroText("release", 1));
  Put(program + "/progress.txt", "p0");
  chmod(program.c_str(), 0555);
  EXPECT_EQ(AsPlayer([&] {
              if (!LoadHeroStatus()) return 1;
              KeptFile progress{};
              FILE* file = OpenKeptFileBeside(&progress, hero_file, "progress.txt", nullptr);
              if (file == nullptr) return 2;
              fclose(file);
              SaveResult saved;
              if (!SaveKeptFile(&progress, &hero_file, "p1", 2, &saved)) return 3;
              if (saved.outcome != kSavedInPlayerFolder) return 4;
              hero.level = 2;
              if (!SaveHeroStatus(&saved) || saved.outcome != kSaved) return 5;
              return 0;
            }),
            0);
  chmod(program.c_str(), 0755);
  EXPECT_EQ(Get(program + "/progress.txt"), "p0");
  EXPECT_EQ(Get(player + "/progress.txt"), "p1");
  EXPECT_EQ(Get(player + "/Hero_Status_Info.txt").substr(0, 8), "release\n");
}

// A hero file in the working folder that may not be written is the
// player's choice: the save fails and says so, nothing goes elsewhere (the
// next start would read the working folder's file again).
TEST(PlayersFolder, AReadOnlyHeroFileInTheWorkingFolderIsNotSavedElsewhere) {
  ScratchDir dir;
  FakeFolders folders(dir);
  Put("Hero_Status_Info.txt", HeroText("mine", 1));
  chmod("Hero_Status_Info.txt", 0444);
  ASSERT_EQ(LoadHeroStatus(), 1);
  SaveResult saved;
  EXPECT_EQ(SaveHeroStatus(&saved), 0);
  EXPECT_EQ(saved.outcome, kSaveFailed);
  EXPECT_EQ(saved.error, EACCES);
  EXPECT_EQ(Get(Folder(dir, "player") + "/Hero_Status_Info.txt"), "(none)");
  chmod("Hero_Status_Info.txt", 0644);
}

// Two runs on one hero file: the one that saves last does not replace the
// other's newer record; it keeps it and says so.
TEST(TwoRuns, ASaveOverAnotherRunsRecordKeepsItAndSaysSo) {
  ScratchDir dir;
  dir.Write(kHeroFile, HeroText("hero", 1));
  ASSERT_EQ(LoadHeroStatus(), 1);  // this run, B, reads level 1 and stops for a while
  // Run A reads the same file, wins twice and saves.
  pid_t a = fork();
  ASSERT_GE(a, 0);
  if (a == 0) {
    hero_file = KeptFile{};
    snprintf(hero_file.name, sizeof hero_file.name, "%s", kHeroFile);
    if (!LoadHeroStatus()) _exit(1);
    hero.level = 2;
    if (!SaveHeroStatus()) _exit(2);
    hero.level = 3;
    _exit(SaveHeroStatus() ? 0 : 3);  // its own record again: no conflict with itself
  }
  int status;
  waitpid(a, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string newer = dir.Read(kHeroFile);
  // B continues and wins the Pawn: A's record stays.
  hero.level = 2;
  SaveResult saved;
  EXPECT_EQ(SaveHeroStatus(&saved), 0);
  EXPECT_EQ(saved.outcome, kSaveKeptNewer);
  EXPECT_EQ(dir.Read(kHeroFile), newer);
  // And the player reads why.
  char said[kDataPathMax + 256];
  EXPECT_EQ(HowSaved(saved, said, sizeof said), 0);
  EXPECT_STREQ(said,
               "ほかの実行が冒険の記録を先に保存していたため、そちらを残しました。\n"
               "この勝利は保存されていません。\n");
  // A file beside the hero that another run made meanwhile is kept too.
  KeptFile progress{};
  EXPECT_EQ(OpenKeptFileBeside(&progress, hero_file, "progress.txt", nullptr), nullptr);
  dir.Write("progress.txt", "theirs");
  EXPECT_EQ(SaveKeptFile(&progress, &hero_file, "mine", 4, &saved), 0);
  EXPECT_EQ(saved.outcome, kSaveKeptNewer);
  EXPECT_EQ(dir.Read("progress.txt"), "theirs");
}

// What the save says to the player, by its outcome.
TEST(TwoRuns, TheLinesAfterASave) {
  struct Case {
    SaveResult result;
    int goes_on;
    const char* says;
  } cases[] = {
      {{kSaved, 0, "/p"}, 1, ""},
      {{kSavedInPlayerFolder, 0, "/home/me/.local/share/chess-battle"},
       1,
       "冒険の記録の保存先: /home/me/.local/share/chess-battle\n"},
      {{kSaveFailed, EACCES, "."}, 0, "冒険の記録を保存できませんでした（Permission denied）。\n"},
      {{kSaveKeptNewer, 0, "."},
       0,
       "ほかの実行が冒険の記録を先に保存していたため、そちらを残しました。\n"
       "この勝利は保存されていません。\n"},
  };
  for (const Case& c : cases) {
    char said[kDataPathMax + 256];
    EXPECT_EQ(HowSaved(c.result, said, sizeof said), c.goes_on) << c.says;
    EXPECT_STREQ(said, c.says);
  }
}

// Write access that the system grants through a supplementary group (a
// shared game folder root:games, mode 2775, the hero file 664): the save
// goes through; a file that the player's groups may not write is not
// replaced.
TEST(GroupAccess, AGroupThePlayerBelongsToMayWriteTheHero) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a user a supplementary group";
  ScratchDir dir;
  chmod(dir.path().c_str(), 0755);
  const gid_t games = 4242, own = 4243;
  const std::string shared = Folder(dir, "games");
  MakeFolder(shared);
  ASSERT_EQ(chown(shared.c_str(), 0, games), 0);
  ASSERT_EQ(chmod(shared.c_str(), 02775), 0);
  ASSERT_EQ(chdir(shared.c_str()), 0);
  FindDataFolders();
  Put("Hero_Status_Info.txt", HeroText("shared", 1));
  ASSERT_EQ(chown("Hero_Status_Info.txt", 0, games), 0);
  ASSERT_EQ(chmod("Hero_Status_Info.txt", 0664), 0);
  auto save = [] {
    if (!LoadHeroStatus()) return 1;
    hero.level = 5;
    SaveResult saved;
    if (!SaveHeroStatus(&saved)) return saved.error == EACCES ? 2 : 3;
    return 0;
  };
  const gid_t groups[] = {own, games};
  EXPECT_EQ(AsPlayer(save, own, groups, 2), 0);
  EXPECT_EQ(Get("Hero_Status_Info.txt").substr(0, 7), "shared\n");
  struct stat info;
  ASSERT_EQ(stat("Hero_Status_Info.txt", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0664u);                  // the bits kept
  EXPECT_EQ(info.st_gid, games);                          // the folder's group, as the folder says
  ASSERT_EQ(chown("Hero_Status_Info.txt", 0, games), 0);  // root's again, not the player's
  // Not in the group: refused, as the system would refuse the write.
  EXPECT_EQ(AsPlayer(save, own, groups, 1), 2);
  // In the group, but the file not writable for it: refused, kept.
  ASSERT_EQ(chmod("Hero_Status_Info.txt", 0644), 0);
  const std::string kept = Get("Hero_Status_Info.txt");
  EXPECT_EQ(AsPlayer(save, own, groups, 2), 2);
  EXPECT_EQ(Get("Hero_Status_Info.txt"), kept);
}

}  // namespace
