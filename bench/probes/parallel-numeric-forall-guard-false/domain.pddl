(define (domain rover-forall-guard-false)
  (:requirements :typing :fluents :disjunctive-preconditions :negative-preconditions :existential-preconditions :universal-preconditions)
  (:types rover site)
  (:predicates (at ?r - rover ?s - site) (daylight) (storm) (lit ?s - site) (needs-power ?r - rover)
               (photo ?s - site) (charged ?r - rover) (free-charger ?s - site))
  (:functions (battery ?r - rover))
  (:action charge
    :parameters (?r - rover ?s - site)
    :precondition (and (at ?r ?s) (free-charger ?s))
    :effect (and (charged ?r) (not (free-charger ?s)) (increase (battery ?r) 5)))
  (:action take-photo
    :parameters (?r - rover ?s - site)
    :precondition (and (at ?r ?s) (forall (?o - rover) (imply (needs-power ?o) (>= (battery ?o) 1))))
    :effect (photo ?s)))
