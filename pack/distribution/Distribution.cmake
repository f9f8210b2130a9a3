# pack_distribution(<target> PACK_TREE <dir> OUTPUT <dir> [ALL] [DEPENDS <targets or files>...])
#
# Adds <target>, which writes the distribution of the pack tree PACK_TREE
# (the pack directory's files and its subdirectories dravapp, dravgif,
# dravsi, dravmodz and dravtro) into OUTPUT: dpack.0 to dpack.5, un.dvk and
# dravstall. DEPENDS names what makes the pack tree (a generator's target).
# Include this file from wherever the pack tree is made; the tool, the
# unpacker and the installer may be defined later in the build.
function(pack_distribution target)
  cmake_parse_arguments(PD "ALL" "PACK_TREE;OUTPUT" "DEPENDS" ${ARGN})
  if(NOT PD_PACK_TREE OR NOT PD_OUTPUT)
    message(FATAL_ERROR "pack_distribution: PACK_TREE and OUTPUT are needed")
  endif()
  set(all)
  if(PD_ALL)
    set(all ALL)
  endif()
  add_custom_target(${target} ${all}
    COMMAND $<TARGET_FILE:pack_distbuild> --pack ${PD_PACK_TREE} --out ${PD_OUTPUT}
            --un $<TARGET_FILE:un> --installer $<TARGET_FILE:dravstall>
    DEPENDS pack_distbuild un dravstall ${PD_DEPENDS}
    COMMENT "Writing the distribution into ${PD_OUTPUT}"
    VERBATIM)
endfunction()
