# The compiler flags that the game's build and the fuzz build share.
set(GAME_WARNINGS -Wall -Wextra)
# The game's own code keeps to these too; the tests and benches need not.
set(GAME_STRICT_WARNINGS -Wshadow -Wconversion -Wsign-conversion -Wformat=2)
# AddressSanitizer and UndefinedBehaviorSanitizer, every report fatal.
set(GAME_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
set(GAME_SANITIZER_LINK -fsanitize=address,undefined)
