(define (domain boost)
  (:requirements :fluents :disjunctive-preconditions)
  (:predicates (daylight))
  (:functions (battery))
  (:action boost
    :parameters ()
    :precondition (or (daylight) (>= (battery) 20))
    :effect (increase (battery) 5)))
