# Runs DATACHECK on a copy of the laid-out pack PACK in which values the game cannot use were
# written in (a goal that is no number, a survival level without stages, an object of no known
# class, an arrival that never comes, an effect function the game lacks, two effects of one
# name, nan and far-off values in a strip, upgrades and skins that name nothing (an object's own
# among them), task counts and piece weights out of range, an unknown guest, constants and
# timers of no use) and expects a failure that names each.
file(REMOVE_RECURSE ${OUT})
file(COPY ${PACK}/cfg DESTINATION ${OUT})
foreach(edit
    "l001.xml|<params normal=\"[0-9]+\"|<params normal=\"forty\""
    "e001.xml|stages>|stagez>"
    "scene03.xml|class=\"boss\"|class=\"bos\""
    "l002.xml|time_point time=\"8\"|time_point time=\"99999999999\""
    "effect.xml|function=\"DlgShow\"|function=\"DlgShowMissing\""
    "effect.xml|<effect name=\"cash_popup\">|<effect name=\"dlg_fade\">"
    "comix.xml|t2=\"0.8\"|t2=\"nan\""
    "comix.xml|rect_p2=\"972;90\"|rect_p2=\"1e10;90\""
    "comix.xml|default_top_offset=\"4\"|default_top_offset=\"99999999999\""
    "comix.xml|clearBack=\"1\"|clearBack=\"nan\""
    "l003.xml|upgrade=\"vis\"|upgrade=\"vip\""
    "l004.xml|upgrade_skin=\"up\"|upgrade_skin=\"upx\""
    "l005.xml|<achparams coin=\"[0-9]+\"|<achparams coin=\"-1\""
    "l006.xml|bonus_coin=\"1\"|bonus_coin=\"nan\""
    "l007.xml|bonus_ice=\"1\"|bonus_ice=\"-1\""
    "l008.xml|bonus_ice=\"1\"|bonus_ice=\"1e9\""
    "l009.xml|default_skin=\"\"|default_skin=\"plain\""
    "l010.xml|person1=\"girl\"|person1=\"nobody\""
    "l011.xml|skin=\"anna\"|skin=\"annaX\""
    "effect.xml|val=\"2.0\"|val=\"nan\""
    "effect.xml|timer_id=\"hide\" command=\"stop\"|timer_id=\"hidden\" command=\"stop\"")
  # Split by hand: the values hold ';', which a list would split on.
  string(REGEX MATCH "^([^|]*)[|]([^|]*)[|](.*)$" matched "${edit}")
  set(name "${CMAKE_MATCH_1}")
  set(from "${CMAKE_MATCH_2}")
  set(to "${CMAKE_MATCH_3}")
  file(READ ${OUT}/cfg/${name} text)
  string(REGEX REPLACE "${from}" "${to}" changed "${text}")
  if(changed STREQUAL text)
    message(FATAL_ERROR "the edit '${edit}' changed nothing")
  endif()
  file(WRITE ${OUT}/cfg/${name} "${changed}")
endforeach()
execute_process(COMMAND ${DATACHECK} ${OUT} RESULT_VARIABLE result ERROR_VARIABLE report OUTPUT_QUIET)
if(result EQUAL 0)
  message(FATAL_ERROR "datacheck passed a pack with values the game cannot use")
endif()
foreach(fault
    "l001.xml: <params normal=\"forty\">: not a number"
    "e001.xml: cannot be played as written: a survival level without <stages>"
    "scene03.xml: <object class=\"bos\">: no such object class"
    "l002.xml: <time_point time=\"99999999999\">: beyond any number the game can use"
    "effect 'dlg_fade' calls the function 'DlgShowMissing', which the game lacks"
    "effect.xml: two effects are named 'dlg_fade'"
    "<actor t2=\"nan\"> is not a number a strip can use"
    "<object rect_p2=\"1e10;90\">: not a point on the screen"
    "<comix default_top_offset=\"99999999999\">: beyond any number the game can use; the default 0 stays"
    "<comix clearBack=\"nan\">: not a number"
    "l003.xml: <level upgrade=\"vip\">: no such kind of upgrade"
    "l004.xml: <param upgrade_skin=\"upx\">: no object the cafe's upgrades change has pictures of this skin"
    "l005.xml: <achparams coin=\"-1\">: not from 0 to 1000"
    "l006.xml: <partparams bonus_coin=\"nan\">: not a number"
    "l007.xml: <partparams bonus_ice=\"-1\">: not from 0 to 100"
    "l008.xml: <partparams bonus_ice=\"1e9\">: not a number"
    "l009.xml: <param default_skin=\"plain\">"
    "person1=\"nobody\" names no client skin"
    "l011.xml: <object skin=\"annaX\">: no picture of the object has this skin"
    "<const val=\"nan\">: not a number; the default 2 stays"
    "effect 'dlg_fade': <message timer_id=\"hidden\">: no timer of the effect has this name")
  string(FIND "${report}" "${fault}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "datacheck did not report: ${fault}\n${report}")
  endif()
endforeach()
