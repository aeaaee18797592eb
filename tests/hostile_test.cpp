// Files that are not data, the save under a killed process and under
// failing writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/data_file.h"
#include "data/status.h"
#include "platform/files.h"
#include "support.h"

namespace {

HeroStatus Hero(const char* name, int level, uint32_t exp) {
  HeroStatus h{};
  snprintf(h.name, sizeof h.name, "%s", name);
  h.hp_max = 40;
  h.attack = 10;
  h.level = static_cast<uint16_t>(level);
  h.exp = exp;
  for (int i = 0; i < 15; ++i) h.extra[i] = static_cast<uint16_t>(level * 1000 + i);
  return h;
}

// The names in a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Saved(const HeroStatus& h) {
  hero = h;
  SaveResult saved;
  EXPECT_EQ(SaveHeroStatus(&saved), 1) << strerror(saved.error);
  std::ifstream in(kHeroFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

mode_t ModeOf(const char* name) {
  struct stat info;
  return stat(name, &info) == 0 ? info.st_mode & 0777 : 0;
}

// Files that are not data: each counts as one that cannot be opened, at
// once, and says why.
TEST(UnusualFiles, WhatIsNotARegularFileDoesNotOpen) {
  ScratchDir dir;
  dir.CopyGameData();
  struct Case {
    const char* what;
    void (*make)();   // makes SwordCut.txt into it
    const char* why;  // the reason given
  } cases[] = {
      {"missing", [] { unlink("SwordCut.txt"); }, "No such file or directory"},
      {"a link to /dev/zero",
       [] {
         unlink("SwordCut.txt");
         ASSERT_EQ(symlink("/dev/zero", "SwordCut.txt"), 0);
       },
       "not a regular file"},
      {"a FIFO nobody writes",
       [] {
         unlink("SwordCut.txt");
         ASSERT_EQ(mkfifo("SwordCut.txt", 0600), 0);
       },
       "not a regular file"},
      {"a folder",
       [] {
         unlink("SwordCut.txt");
         ASSERT_EQ(mkdir("SwordCut.txt", 0700), 0);
       },
       "Is a directory"},
  };
  for (const Case& c : cases) {
    c.make();
    DataFileFailure failure{};
    EXPECT_EQ(LoadAllSkills(&failure), 0) << c.what;
    EXPECT_STREQ(failure.name, "SwordCut.txt") << c.what;
    const char* why = failure.error ? strerror(failure.error) : "not a regular file";
    EXPECT_STREQ(why, c.why) << c.what;
    rmdir("SwordCut.txt");
    unlink("SwordCut.txt");
  }
}

TEST(UnusualFiles, OnlyTheFirst64KiBOfAFileAreRead) {
  ScratchDir dir;
  // A name token that runs over the limit, then numbers past it.
  dir.Write("Flame.txt", std::string(100000, 'a') + " 1 2 3");
  SkillInfo s{};
  s.power_mul = 77;
  EXPECT_EQ(LoadSkill(s, "Flame.txt"), 1);
  EXPECT_EQ(std::string(s.name), std::string(19, 'a'));
  EXPECT_EQ(s.spare, 0);  // the file ended inside the name
  EXPECT_EQ(s.power_mul, 77);
  // Just inside the limit, the numbers are read.
  dir.Write("Flame.txt", std::string(kDataFileMax - 7, 'a') + " 1 2 3");
  EXPECT_EQ(LoadSkill(s, "Flame.txt"), 1);
  EXPECT_EQ(s.spare, 1);
  EXPECT_EQ(s.power_mul, 2);
  EXPECT_EQ(s.power_add, 3);
}

TEST(UnusualFiles, AFileThatMayNotBeReadSaysSo) {
  ScratchDir dir;
  dir.CopyGameData();
  chmod(dir.path().c_str(), 0755);
  chmod("Hero_Status_Info.txt", 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // as nobody, who may not read a file of mode 0
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    DataFileFailure failure{};
    int loaded = LoadHeroStatus(&failure);
    _exit(loaded == 0 && failure.error == EACCES ? 0 : 1);
  }
  int status;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(UnusualFiles, AReadThatFailsInTheMiddleIsAFailureNotAShortFile) {
  ScratchDir dir;
  FILE* file = fopen("x.txt", "w");  // reading a stream open for writing fails
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(fgetc(file), EOF);
  DataFileFailure failure{};
  EXPECT_EQ(CloseDataFile(file, "x.txt", &failure), 0);
  EXPECT_STREQ(failure.name, "x.txt");
  EXPECT_EQ(failure.error, EBADF);
}

TEST(CrashSafeSave, AKilledSaveLeavesTheOldFileOrTheNewOneWhole) {
  ScratchDir dir;
  const HeroStatus a = Hero("a", 1, 4294967295u);
  const HeroStatus b = Hero("longer_name_for_b", 65535, 7);
  hero = a;
  ASSERT_EQ(SaveHeroStatus(), 1);
  const std::string file_a = dir.Read(kHeroFile);
  hero = b;
  ASSERT_EQ(SaveHeroStatus(), 1);
  const std::string file_b = dir.Read(kHeroFile);
  ASSERT_NE(file_a, file_b);

  std::mt19937 random(20261220);
  int saw_a = 0, saw_b = 0;
  for (int round = 0; round < 200; ++round) {
    int saved[2];  // a byte for each save the child has made
    ASSERT_EQ(pipe(saved), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(saved[0]);
      for (int k = 0;; ++k) {  // save one record, then the other, until killed
        hero = k % 2 == 0 ? a : b;
        SaveHeroStatus();
        if (write(saved[1], "s", 1) != 1) _exit(1);
      }
    }
    close(saved[1]);
    // Killed a moment after its first save or its second, so that either
    // record can be the file's however slowly a busy machine runs the child.
    const int saves = 1 + static_cast<int>(random() % 2);
    char byte;
    for (int k = 0; k < saves; ++k) ASSERT_EQ(read(saved[0], &byte, 1), 1);
    usleep(random() % 4000);
    kill(child, SIGKILL);
    close(saved[0]);
    int status;
    waitpid(child, &status, 0);
    const std::string now = dir.Read(kHeroFile);
    ASSERT_TRUE(now == file_a || now == file_b) << "round " << round << ":\n" << now;
    saw_a += now == file_a;
    saw_b += now == file_b;
    hero = HeroStatus{};
    ASSERT_EQ(LoadHeroStatus(), 1);
    EXPECT_STREQ(hero.name, now == file_a ? a.name : b.name);
    EXPECT_EQ(hero.extra[14], now == file_a ? a.extra[14] : b.extra[14]);
  }
  EXPECT_GT(saw_a, 0);  // both kinds of moment were hit
  EXPECT_GT(saw_b, 0);
}

TEST(CrashSafeSave, FailingWritesKeepTheOldFile) {
  ScratchDir dir;
  hero = Hero("old", 1, 1);
  ASSERT_EQ(SaveHeroStatus(), 1);
  const std::string old = dir.Read(kHeroFile);
  for (rlim_t limit : {rlim_t{0}, rlim_t{16}, rlim_t{old.size() + 8}}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A file system that fills up: writes past the limit fail. The save
      // itself keeps the size limit's signal from ending the process.
      struct rlimit size = {limit, limit};
      setrlimit(RLIMIT_FSIZE, &size);
      hero = Hero("a_new_hero_with_a_longer_name", 9, 99999);
      SaveResult saved;
      if (SaveHeroStatus(&saved) != 0) _exit(1);
      _exit(saved.error == EFBIG ? 0 : 2);
    }
    int status;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " at " << limit;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported success, 2: another reason; at " << limit;
    EXPECT_EQ(dir.Read(kHeroFile), old) << limit;
    EXPECT_EQ(FilesIn("."), std::vector<std::string>{kHeroFile}) << "a new file left at " << limit;
  }
}

TEST(CrashSafeSave, TwoSavesAtOnceLeaveOneRecordOrTheOtherWhole) {
  ScratchDir dir;
  const HeroStatus a = Hero("first_runs_hero", 3, 17);
  const HeroStatus b = Hero("the_second_one", 40000, 4000000000u);
  const std::string file_a = Saved(a), file_b = Saved(b);
  pid_t children[2];
  for (int k = 0; k < 2; ++k) {
    children[k] = fork();
    ASSERT_GE(children[k], 0);
    if (children[k] == 0) {
      // Each as its own run would save it, but past the check that keeps
      // another run's record: the replacing itself, at the same moment.
      const std::string& mine = k == 0 ? file_a : file_b;
      for (int i = 0; i < 300; ++i) {
        int error = 0;
        if (!WriteReplacing(kHeroFile, mine.data(), static_cast<int>(mine.size()), &error))
          _exit(1);
      }
      _exit(0);
    }
  }
  // Read while they save, then once they are done.
  int reads = 0, odd = 0, ended = 0, failed = 0;
  while (ended < 2) {
    for (pid_t& child : children) {
      int status;
      if (child > 0 && waitpid(child, &status, WNOHANG) == child) {
        child = -1;
        ++ended;
        failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      }
    }
    std::ifstream in(kHeroFile, std::ios::binary);
    std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++reads;
    if (now != file_a && now != file_b && ++odd <= 3)
      ADD_FAILURE() << "read " << reads << ": " << now;
  }
  EXPECT_EQ(failed, 0);  // every save said it was done, and was
  const std::string last = dir.Read(kHeroFile);
  EXPECT_TRUE(last == file_a || last == file_b);
  EXPECT_EQ(FilesIn("."), std::vector<std::string>{kHeroFile});  // no new file left behind
  EXPECT_GT(reads, 1);
}

TEST(CrashSafeSave, LinksArePassedThroughAndNeverFollowedForTheNewFile) {
  ScratchDir dir;
  MakeFolder("saves");
  dir.Write("notes.txt", "my notes\n");
  // Links where a new file might be made: the fixed name of old, and the
  // names of this process's first two tries, beside a plain hero file and
  // beside the file that a linked hero file leads to.
  const std::string pid = std::to_string(getpid());
  for (const std::string& name :
       {std::string(kHeroFile) + ".new", std::string(kHeroFile) + "." + pid + "-0.new",
        std::string(kHeroFile) + "." + pid + "-1.new", "saves/hero.txt." + pid + "-0.new"})
    ASSERT_EQ(symlink((dir.path() + "/notes.txt").c_str(), name.c_str()), 0);
  struct stat info;
  Saved(Hero("plain", 5, 9));
  ASSERT_EQ(lstat(kHeroFile, &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(dir.Read(kHeroFile).substr(0, 6), "plain\n");
  EXPECT_EQ(dir.Read("notes.txt"), "my notes\n");

  // The hero file is a link: the file it leads to is replaced, the link stays.
  unlink(kHeroFile);
  dir.Write("saves/hero.txt", "old");
  ASSERT_EQ(symlink("saves/hero.txt", kHeroFile), 0);
  ASSERT_EQ(LoadHeroStatus(), 1);  // this run reads what it replaces
  Saved(Hero("linked", 5, 9));
  ASSERT_EQ(lstat(kHeroFile, &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(dir.Read("saves/hero.txt").substr(0, 7), "linked\n");
  EXPECT_EQ(dir.Read("notes.txt"), "my notes\n");
  hero = HeroStatus{};
  ASSERT_EQ(LoadHeroStatus(), 1);
  EXPECT_STREQ(hero.name, "linked");
}

TEST(CrashSafeSave, TheOldFilesPermissionsAreKeptAndAReadOnlyFileIsNotReplaced) {
  ScratchDir dir;
  const std::string first = Saved(Hero("mine", 2, 3));
  ASSERT_EQ(chmod(kHeroFile, 0640), 0);
  Saved(Hero("mine", 3, 4));
  EXPECT_EQ(ModeOf(kHeroFile), 0640u);
  ASSERT_EQ(chmod(kHeroFile, 0444), 0);
  const std::string kept = dir.Read(kHeroFile);
  hero = Hero("mine", 4, 5);
  SaveResult saved;
  EXPECT_EQ(SaveHeroStatus(&saved), 0);
  EXPECT_EQ(saved.error, EACCES);
  EXPECT_EQ(dir.Read(kHeroFile), kept);
  EXPECT_EQ(ModeOf(kHeroFile), 0444u);
  EXPECT_EQ(FilesIn("."), std::vector<std::string>{kHeroFile});
}

}  // namespace
