# Fills the folder the game runs from (VD_RUNTIME_DIR): the generated assets, the font, and
# copies of the committed shader sources.

set(VD_ASSETS_DIR ${VD_RUNTIME_DIR}/Assets)

# Every file the generator writes; listed so that a deleted one is made again.
set(VD_GENERATED_ASSETS
  Intro/m_intro_env.fbx Intro/m_intro_spruce.fbx Intro/m_intro_river.fbx
  Intro/t_enviroment.png Intro/t_spruce.png Intro/t_river.png
  m_map.fbx Ground.png
  m_tarv.fbx t_tarv_1.png t_tarv_2.png
  UI/t_r_tarv_1.png UI/t_r_tarv_2.png
  Sounds/intro.wav Sounds/game_theme.wav Sounds/s_default.wav Sounds/s_elite.wav Sounds/Fish.wav
)
list(TRANSFORM VD_GENERATED_ASSETS PREPEND ${VD_ASSETS_DIR}/ OUTPUT_VARIABLE generated_outputs)

# The interface font comes from a Debian font package (scripts/install-deps), with its licence: a
# rounded face that still fits the narrow lines of controls at the right edge.
set(VD_FONT_SOURCE /usr/share/fonts/truetype/eurofurence/eurof55.ttf)
set(VD_FONT_LICENCE_SOURCE /usr/share/doc/fonts-eurofurence/copyright)
set(font_output ${VD_ASSETS_DIR}/Fonts/GrapeSoda.ttf)
set(font_licence_output ${VD_ASSETS_DIR}/Fonts/GrapeSoda-copyright.txt)

add_custom_command(
  OUTPUT ${generated_outputs}
  COMMAND vd_asset_generator ${VD_ASSETS_DIR}
  DEPENDS vd_asset_generator
  COMMENT "Generating the game's assets"
  VERBATIM)

add_custom_command(
  OUTPUT ${font_output} ${font_licence_output}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VD_ASSETS_DIR}/Fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${VD_FONT_SOURCE} ${font_output}
  COMMAND ${CMAKE_COMMAND} -E copy ${VD_FONT_LICENCE_SOURCE} ${font_licence_output}
  DEPENDS ${VD_FONT_SOURCE} ${VD_FONT_LICENCE_SOURCE}
  COMMENT "Copying the interface font"
  VERBATIM)

# Shader sources are committed; the game reads them relative to the runtime folder.
file(GLOB_RECURSE shader_sources CONFIGURE_DEPENDS
  RELATIVE ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/EngineShaders/*
  ${PROJECT_SOURCE_DIR}/Assets/Shaders/*)
set(shader_outputs)
foreach(shader IN LISTS shader_sources)
  add_custom_command(
    OUTPUT ${VD_RUNTIME_DIR}/${shader}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${shader} ${VD_RUNTIME_DIR}/${shader}
    DEPENDS ${PROJECT_SOURCE_DIR}/${shader}
    VERBATIM)
  list(APPEND shader_outputs ${VD_RUNTIME_DIR}/${shader})
endforeach()

add_custom_target(vd_assets ALL DEPENDS ${generated_outputs} ${font_output} ${font_licence_output})
add_custom_target(vd_shaders ALL DEPENDS ${shader_outputs})
add_dependencies(vadi_devizu vd_assets vd_shaders)
