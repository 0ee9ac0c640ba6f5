# Runs DATACHECK on the fixture pack, whose levels and texts break the rules a day must keep to
# be won and the screens need, and expects a failure that names each fault. The pack is laid out in OUT with its clips packed
# by ANMTOOL from ANIMS.
file(REMOVE_RECURSE ${OUT})
file(COPY ${FIXTURE}/ DESTINATION ${OUT})
execute_process(COMMAND ${ANMTOOL} pack ${ANIMS}/people.txt ${OUT}/anm COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${DATACHECK} ${OUT} RESULT_VARIABLE result ERROR_VARIABLE report OUTPUT_VARIABLE told)
if(result EQUAL 0)
  message(FATAL_ERROR "datacheck passed a broken pack")
endif()
# The functions no effect of the pack names are told; those it names are not.
if(NOT told MATCHES "no effect names the function 'DlgTypeIn'\n" OR told MATCHES "'WindowFadeOut'")
  message(FATAL_ERROR "datacheck did not tell the functions no effect names:\n${told}")
endif()
foreach(fault
    "no music stream 'level1'"
    "the career has no day 1 "
    "survival has no level for cafe 3 "
    "the upgrade 'speed' of 'boss' has no text 'mn09_desc_boss_speed'"
    "no text 'breif_text_l02' introduces the day"
    "overrides the unknown worker 'worker09'"
    "overrides the unknown client kind 'knight'"
    "a guest asks for '0300', which nothing in the level makes"
    "a guest asks for '0205', but no worker makes either half to join them"
    "a family comes, but the level has no family table"
    "the normal goal 150 is more than all its guests pay \\(130\\)"
    "the expert goal 200 is more than all its guests pay \\(130\\)"
    "'client01' needs the clip 'client_stand_upgirlidle_green'"
    "'boss' looks the same walking 't' and 'tr' \\(both show 'gfx.people.png'\\)"
    "award 1 shows 'smile' on the debriefing but 'star' on the career map"
    "awards 0 and 1 share the picture 'smile'"
    "'table01' shows the sign 'station_cake', but its worker 'worker01' makes 'coffee'"
    "'table01' has the dirt 'soiling_front03', which its worker never cleans away"
    "the boss serving 'candymachine' stands under the bottom strip \\(y 730, the strip begins at 706\\)"
    "'client01' part 'client_money' stands under the bottom strip"
    "'table01' shows its tick under the bottom strip"
    "the boss serving 'colamachine' stands over its tick"
    "'candymachine' shows its tick over 'client_place01'"
    "'candymachine' shows its tick away from itself"
    "'client_place01' casts the shadow of 'client01' away from her feet"
    "l002.xml: a VIP comes, but the day's introduction does not say so"
    "the screens name the text id 'mn04_goal', which loc.xml lacks"
    "the screens name the text id 'db01_btnno_quit', which loc.xml lacks"
    "cafe 2 is called 'Cake Shop' \\(cm_cafe2\\) and 'Cake House' \\(sv_cafe2\\)"
    "'ebreif_text_l01' needs [0-9]+ x [0-9]+ pixels, but its box 'level_intro_text' is 200 x 40"
    "'help_1_line' needs [0-9]+ x [0-9]+ pixels, but its box 'line' is 100 x 20"
    "the career hi-score table's row 1 \\(600\\) is not above row 2 \\(700\\)"
    "the survival hi-score table's bottom row \\(500\\) is more than a first day takes \\(100\\)"
    "'banner' uses the effect 'item_fade', whose 'WindowFadeOut' acts only on a game object's parts")
  if(NOT report MATCHES "${fault}")
    message(FATAL_ERROR "datacheck did not report: ${fault}\n${report}")
  endif()
endforeach()
