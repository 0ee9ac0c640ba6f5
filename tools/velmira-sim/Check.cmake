# Two runs with one seed tell the same story, two seeds two survival stories; bad arguments and
# unknown levels are refused; a level nobody serves is lost.
function(run_sim out_var code_var)
  execute_process(COMMAND ${SIM} --data ${DATA} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${code_var} "${code}" PARENT_SCOPE)
endfunction()

run_sim(first code --level l001 --seed 7)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "velmira-sim failed (${code}): ${first}")
endif()
foreach(key level money result outcome hash game_seconds wall_seconds)
  if(NOT first MATCHES "(^|\n)${key}: ")
    message(FATAL_ERROR "no '${key}:' line in:\n${first}")
  endif()
endforeach()
run_sim(second code --level l001 --seed 7)
string(REGEX MATCH "hash: [0-9a-f]+" first_hash "${first}")
string(REGEX MATCH "hash: [0-9a-f]+" second_hash "${second}")
string(REGEX MATCH "money: [0-9]+" first_money "${first}")
string(REGEX MATCH "money: [0-9]+" second_money "${second}")
if(NOT first_hash STREQUAL second_hash OR NOT first_money STREQUAL second_money)
  message(FATAL_ERROR "one seed, two stories:\n${first}\n${second}")
endif()

run_sim(out code --level l999)
if(NOT code EQUAL 2)
  message(FATAL_ERROR "an unknown level gave exit code ${code}")
endif()
foreach(bad "--seed;many" "--seconds;0" "--seconds;-5" "--all;--cafe;4" "--cafe;2")
  run_sim(out code ${bad})
  if(NOT code EQUAL 2)
    message(FATAL_ERROR "'${bad}' gave exit code ${code}")
  endif()
endforeach()

# One cafe's run holds its career days and its survival level, and nothing of the others.
run_sim(cafe_three code --all --cafe 3 --seconds 1)
string(REGEX MATCHALL "level: [le][0-9]+" cafe_levels "${cafe_three}")
list(GET cafe_levels 0 first_level)
list(GET cafe_levels -1 last_level)
if(NOT first_level STREQUAL "level: l036" OR NOT last_level STREQUAL "level: e003"
   OR cafe_three MATCHES "level: (l0[0-2][0-9]|l03[0-5]|e00[12])\n")
  message(FATAL_ERROR "cafe 3's run played: ${cafe_levels}")
endif()

# Without a single click the guests give up: the day is lost, and so is the run.
file(WRITE ${WORK}/no-clicks.txt "# nobody serves\n")
run_sim(idle code --level l002 --clicks ${WORK}/no-clicks.txt)
if(NOT code EQUAL 3 OR NOT idle MATCHES "outcome: lost")
  message(FATAL_ERROR "an unserved day gave exit code ${code}:\n${idle}")
endif()

# The seed decides survival's arrivals.
run_sim(seed_one code --level e002 --seed 1 --seconds 300)
run_sim(seed_two code --level e002 --seed 2 --seconds 300)
string(REGEX MATCH "hash: [0-9a-f]+" one_hash "${seed_one}")
string(REGEX MATCH "hash: [0-9a-f]+" two_hash "${seed_two}")
if(one_hash STREQUAL two_hash)
  message(FATAL_ERROR "two seeds, one survival story:\n${seed_one}")
endif()

# Past the stages each day is busier than the last: even the bot's well-run cafe closes in the end.
run_sim(long_run code --level e001 --seed 1 --seconds 7200)
if(NOT long_run MATCHES "cafe: closed\n" OR NOT long_run MATCHES "outcome: won")
  message(FATAL_ERROR "a long survival run did not end past its stages:\n${long_run}")
endif()

# The first day's lessons walk through to their end on the scripted clicks, the quick-serve
# lesson's second try included, and the bot wins the day after them.
run_sim(lessons code --level l001 --clicks ${CLICKS} --bot)
if(NOT code EQUAL 0 OR NOT lessons MATCHES "(^|\n)tutorial: done\n")
  message(FATAL_ERROR "the first day's lessons did not finish (${code}):\n${lessons}")
endif()

# The boss's queue, replayed on shipped days: each script of clicks must end in takings that
# match, else the reason is given.
function(replay name level seconds clicks expected reason)
  file(WRITE ${WORK}/${name}.clicks "${clicks}")
  run_sim(out code --level ${level} --clicks ${WORK}/${name}.clicks --seconds ${seconds})
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "${reason}:\n${out}")
  endif()
endfunction()
# A guest clicked twice while she still chooses is waited for, and the worker clicked after her is
# not forgotten: her doughnut is served.
replay(twice l016 20 "10 client_place01\n12 client_place01\n14 table03\n1200 table03\n1205 client_place01\n"
       "money: [1-9]" "a guest clicked twice was not served")
# Cake from the worker, then coffee from the machine: the two join for the guest who wants both.
replay(join l055 25 "10 client_place01\n12 table02\n1000 table02\n1005 coffeemachine\n1010 client_place01\n"
       "money: [1-9]" "a machine's product did not join the one in hand")
# A guest clicked twice while the boss brings both her orders: the second job waits while she
# chooses her next order, which he then holds, so she pays twice.
replay(changed l013 25
       "10 client_place01\n400 table01\n405 table02\n1100 table01\n1105 table02\n1110 client_place01\n1112 client_place01\n"
       "money: 60\n" "a guest whose order changed under a queued click was not served both orders")
# With both hands full the freezer is a job he cannot do: it alone is refused, and the guest
# clicked after it is served the coffee in hand.
replay(full l055 22
       "10 client_place01\n500 client_place02\n1000 coffeemachine\n1005 colamachine\n1010 candymachine\n1015 client_place02\n"
       "money: [1-9]" "the job after one he could not do was not done")

# Started from its own folder without --data, it finds the game's pack beside it.
get_filename_component(sim_dir ${SIM} DIRECTORY)
get_filename_component(sim_name ${SIM} NAME)
execute_process(COMMAND ./${sim_name} --level l001 --seconds 5 WORKING_DIRECTORY ${sim_dir}
                OUTPUT_VARIABLE own ERROR_VARIABLE own_err RESULT_VARIABLE code)
if(NOT own MATCHES "level: l001")
  message(FATAL_ERROR "started from its own folder (${code}):\n${own}${own_err}")
endif()
